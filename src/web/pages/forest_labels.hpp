// Positions in a split template. The templates are built into the program, so every position
// a page uses exists; a missing one reads as empty text rather than failing a request.
#pragma once

#include <cstddef>
#include <string_view>

#include "web/pages/text2tree.hpp"

namespace korvel {

// The node at `i`, or an empty node.
inline const TemplateNode& nodeAt(const TemplateForest& forest, std::size_t i) {
    static const TemplateNode none{};
    return i < forest.size() ? forest[i] : none;
}

// The label of top-level node `i`.
inline std::string_view labelAt(const TemplateForest& forest, std::size_t i) {
    return nodeAt(forest, i).label;
}

// The label of the first child of a node: the default text of a slot.
inline std::string_view slotOf(const TemplateNode& node) {
    return nodeAt(node.children, 0).label;
}

}  // namespace korvel
