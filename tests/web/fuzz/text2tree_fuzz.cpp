// Any bytes split without failure; the marker automaton may be resumed at any byte; and the
// forest's labels, in document order, are exactly the template's text bytes up to a close
// marker at the top level.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "web/pages/text2tree_detail.hpp"

namespace {

using korvel::TemplateForest;

// The text bytes of a template up to a top-level close marker, found by a tokenizer of its
// own: at a "<" or "/" the marker's bytes are matched as far as they go; a byte that breaks
// the match is looked at again, the bytes before it stay text.
std::string expectedText(std::string_view b) {
    std::string text;
    int depth = 0;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return i + k < b.size() ? b[i + k] : '\0'; };
    auto isBrace = [](char c) { return c == '{' || c == '}'; };
    while (i < b.size()) {
        std::size_t matched = 1;  // bytes of a marker matched from i
        bool marker = false;
        bool close = false;
        if (b[i] == '<') {
            if (at(1) == '/' && i + 1 < b.size()) {
                matched = 2;
                if (i + 2 < b.size() && isBrace(at(2))) {
                    matched = 3;
                    if (i + 3 < b.size() && at(3) == '>') marker = true, close = at(2) == '}';
                }
            }
        } else if (b[i] == '/') {
            if (i + 1 < b.size() && at(1) == '*') {
                matched = 2;
                if (i + 2 < b.size() && isBrace(at(2))) {
                    matched = 3;
                    if (i + 3 < b.size() && at(3) == '*') {
                        matched = 4;
                        if (i + 4 < b.size() && at(4) == '/') marker = true, close = at(2) == '}';
                    }
                }
            }
        }
        if (!marker) {
            text.append(b.substr(i, matched));
            i += matched;
            continue;
        }
        i += b[i] == '<' ? 4 : 5;
        if (!close) {
            ++depth;
        } else if (depth == 0) {
            break;
        } else {
            --depth;
        }
    }
    return text;
}

// The labels in document order; false when an empty node (no label, no children) is kept.
bool collectLabels(const TemplateForest& forest, std::string& out) {
    std::vector<std::pair<const TemplateForest*, std::size_t>> stack{{&forest, 0}};
    while (!stack.empty()) {
        auto& [level, next] = stack.back();
        if (next == level->size()) {
            stack.pop_back();
            continue;
        }
        const auto& node = (*level)[next++];
        if (node.label.empty() && node.children.empty()) return false;
        out += node.label;
        if (!node.children.empty()) stack.emplace_back(&node.children, 0);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const korvel::SplitList whole = korvel::loadAndParseHTML_go({}, bytes);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    const korvel::SplitList first = korvel::loadAndParseHTML_go({}, bytes.substr(0, cut));
    const korvel::SplitList both = korvel::loadAndParseHTML_go(first, bytes.substr(cut));
    if (both.lst != whole.lst || both.ln != whole.ln || both.seekPos != whole.seekPos) std::abort();

    const TemplateForest forest = korvel::parseForest(bytes, whole.lst, {}).forest;
    std::string labels;
    if (!collectLabels(forest, labels)) std::abort();
    if (labels != expectedText(bytes)) std::abort();
    return 0;
}
