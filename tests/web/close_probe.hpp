// A stand-in for the hidden main window: it receives the messages that the program posts to
// its window, so that a test can see whether WM_CLOSE was posted.
#pragma once

#include <cstdint>
#include <vector>

#include "core/win_messages.hpp"

namespace korvel::test {

// Made on the thread that later takes the messages.
WindowHandle makeCloseProbe();

// The messages posted to the probe so far, in order; returns without waiting.
std::vector<std::uint32_t> takeProbeMessages(WindowHandle probe);

}  // namespace korvel::test
