// The two passes of the template splitter ("web/pages/text2tree.hpp"), for its own source and
// its tests: the marker automaton over the bytes, then the cut at the markers it found.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "web/pages/text2tree.hpp"

namespace korvel {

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

}  // namespace korvel
