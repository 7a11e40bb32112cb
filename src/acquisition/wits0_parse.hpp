// The WITS level 0 line recogniser: which lines of a frame text the system uses, and the fold
// of those lines into a new current-information record. Pure: no input or output, no state.
#pragma once

#include <string_view>

#include "core/korvel_defs.hpp"

namespace korvel {

// The record that results from folding the recognised lines of `frameText`, all stamped with
// `t`, into `info`. `info` is not changed; the result shares nothing with the frame text.
CurInfo updateInfo(std::string_view frameText, UtcTime t, const CurInfo& info);

}  // namespace korvel
