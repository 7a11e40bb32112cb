// A small stand-in for the template splitter, built into the page tests only while the
// server's own splitter is not yet part of korvel_web. It follows the same marker rules:
// "</{>" and "/*{*/" open a block, "</}>" and "/*}*/" close one, empty nodes are dropped,
// and a close marker at the top level ends the forest.
#include <string_view>

#include "text2tree.hpp"

namespace korvel {
namespace {

// The length of the marker at the start of `s` and whether it closes; 0 when none starts
// there.
std::size_t markerAt(std::string_view s, bool& close) {
    for (std::string_view m : {"</{>", "/*{*/"}) {
        if (s.starts_with(m)) {
            close = false;
            return m.size();
        }
    }
    for (std::string_view m : {"</}>", "/*}*/"}) {
        if (s.starts_with(m)) {
            close = true;
            return m.size();
        }
    }
    return 0;
}

void add(TemplateForest& acc, std::string_view label, TemplateForest children) {
    if (label.empty() && children.empty()) return;
    acc.push_back({std::string(label), std::move(children)});
}

// Splits one level from `pos`; returns after its close marker or at the end.
TemplateForest level(std::string_view text, std::size_t& pos, bool& closed) {
    TemplateForest acc;
    std::size_t start = pos;
    closed = false;
    while (pos < text.size()) {
        bool close = false;
        const std::size_t len = markerAt(text.substr(pos), close);
        if (len == 0) {
            // A failed "<" match consumes its "/", so "</" never starts "/*".
            pos += text.substr(pos).starts_with("</") ? 2 : 1;
            continue;
        }
        const std::string_view label = text.substr(start, pos - start);
        pos += len;
        if (close) {
            add(acc, label, {});
            closed = true;
            return acc;
        }
        bool innerClosed = false;
        add(acc, label, level(text, pos, innerClosed));
        start = pos;
        if (!innerClosed) return acc;
    }
    add(acc, text.substr(start), {});
    return acc;
}

}  // namespace

TemplateForest splitTemplate(std::string_view bytes) {
    std::size_t pos = 0;
    bool closed = false;
    return level(bytes, pos, closed);
}

}  // namespace korvel
