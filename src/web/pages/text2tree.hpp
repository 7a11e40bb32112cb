// Page templates split into forests of marked blocks. A block lies between an open marker
// ("</{>" or "/*{*/") and a close marker ("</}>" or "/*}*/"); pages address the pieces by
// position and put their own bytes between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

struct TemplateNode {
    std::string label;  // a contiguous stretch of the template's bytes
    std::vector<TemplateNode> children;
    bool operator==(const TemplateNode&) const = default;
};

using TemplateForest = std::vector<TemplateNode>;

// One marker found by the first pass.
struct MarkerEntry {
    bool close = false;
    std::int32_t count = 0;  // text bytes between the previous marker and this one
    bool operator==(const MarkerEntry&) const = default;
};

// The state of the marker automaton.
struct SplitList {
    std::vector<MarkerEntry> lst;
    std::int32_t ln = 0;
    std::int32_t seekPos = 0;
};

// The first pass over one more piece of bytes.
SplitList loadAndParseHTML_go(SplitList state, std::string_view bytes);

struct ParseResult {
    std::string_view rest;
    std::vector<MarkerEntry> markers;
    TemplateForest forest;
};

// The second pass: cuts the text at the markers found by the first pass.
ParseResult parseForest(std::string_view text, std::vector<MarkerEntry> markers,
                        TemplateForest acc);

// Both passes over a whole template.
TemplateForest splitTemplate(std::string_view bytes);

}  // namespace korvel
