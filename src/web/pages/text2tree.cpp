#include "web/pages/text2tree.hpp"
#include "web/pages/text2tree_detail.hpp"

#include <algorithm>
#include <utility>

namespace korvel {
namespace {

// States of the marker automaton: the bytes of a marker seen so far.
enum : std::int32_t {
    idle = 0,
    sawLt = 1,            // "<"
    sawLtSlash = 2,       // "</"
    sawLtOpen = 3,        // "</{"
    sawLtClose = 4,       // "</}"
    sawSlash = 11,        // "/"
    sawSlashStar = 12,    // "/*"
    sawCssOpen = 13,      // "/*{"
    sawCssClose = 14,     // "/*}"
    sawCssOpenStar = 15,  // "/*{*"
    sawCssCloseStar = 16  // "/*}*"
};

// One step of the automaton; false when the byte broke a partial match and must be looked
// at again in the idle state.
bool step(SplitList& s, char b) {
    auto next = [&](std::int32_t state) {
        ++s.ln;
        s.seekPos = state;
        return true;
    };
    auto found = [&](bool close, std::int32_t markerHead) {
        s.lst.push_back({close, s.ln - markerHead});
        s.ln = 0;
        s.seekPos = idle;
        return true;
    };
    switch (s.seekPos) {
        case idle:
            if (b == '<') return next(sawLt);
            if (b == '/') return next(sawSlash);
            return next(idle);
        case sawLt:
            if (b == '/') return next(sawLtSlash);
            break;
        case sawLtSlash:
            if (b == '{') return next(sawLtOpen);
            if (b == '}') return next(sawLtClose);
            break;
        case sawLtOpen:
        case sawLtClose:
            if (b == '>') return found(s.seekPos == sawLtClose, 3);
            break;
        case sawSlash:
            if (b == '*') return next(sawSlashStar);
            break;
        case sawSlashStar:
            if (b == '{') return next(sawCssOpen);
            if (b == '}') return next(sawCssClose);
            break;
        case sawCssOpen:
            if (b == '*') return next(sawCssOpenStar);
            break;
        case sawCssClose:
            if (b == '*') return next(sawCssCloseStar);
            break;
        case sawCssOpenStar:
        case sawCssCloseStar:
            if (b == '/') return found(s.seekPos == sawCssCloseStar, 4);
            break;
        default:
            break;
    }
    s.seekPos = idle;
    return false;
}

// Appends a node unless it is empty: no label and no children.
void addNode(TemplateForest& acc, std::string_view label, TemplateForest children) {
    if (label.empty() && children.empty()) return;
    acc.push_back(TemplateNode{std::string(label), std::move(children)});
}

}  // namespace

SplitList loadAndParseHTML_go(SplitList state, std::string_view bytes) {
    for (const char b : bytes) {
        if (!step(state, b)) step(state, b);
    }
    return state;
}

// The levels of nesting are kept on an explicit stack instead of the call stack, so that a
// template of any depth is split without running out of stack.
ParseResult parseForest(std::string_view text, std::vector<MarkerEntry> markers,
                        TemplateForest acc) {
    struct OpenLevel {
        std::string_view before;  // the label of the node whose children are being collected
        TemplateForest acc;       // the forest of the level that holds that node
    };
    std::vector<OpenLevel> open;
    std::size_t next = 0;  // the first marker not yet used

    auto remainingMarkers = [&] {
        return std::vector<MarkerEntry>(markers.begin() + static_cast<std::ptrdiff_t>(next),
                                        markers.end());
    };

    for (;;) {
        bool levelEnds = false;
        if (next == markers.size()) {
            addNode(acc, text, {});
            text = {};
            levelEnds = true;
        } else {
            const MarkerEntry m = markers[next++];
            const std::size_t n =
                m.count <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(m.count));
            const std::string_view before = text.substr(0, n);
            std::string_view after = text.substr(n);
            const std::size_t markerLen = !after.empty() && after.front() == '<' ? 4 : 5;
            after.remove_prefix(std::min(after.size(), markerLen));
            text = after;
            if (m.close) {
                addNode(acc, before, {});
                levelEnds = true;
            } else {
                open.push_back({before, std::move(acc)});
                acc = {};
            }
        }
        // A level that ends hands its forest to the node that opened it; when the text is
        // used up, every enclosing level ends as well.
        while (levelEnds) {
            if (open.empty()) return {text, remainingMarkers(), std::move(acc)};
            OpenLevel parent = std::move(open.back());
            open.pop_back();
            addNode(parent.acc, parent.before, std::move(acc));
            acc = std::move(parent.acc);
            levelEnds = text.empty();
        }
    }
}

TemplateForest splitTemplate(std::string_view bytes) {
    SplitList markers = loadAndParseHTML_go(SplitList{}, bytes);
    return parseForest(bytes, std::move(markers.lst), {}).forest;
}

}  // namespace korvel
