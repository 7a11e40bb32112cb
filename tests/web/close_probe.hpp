// A stand-in for the hidden main window: it receives the messages that a termination request
// posts to the program's window, so that a test can see whether WM_CLOSE was posted.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/window_messages.hpp"

namespace korvel::test {

// Made on the thread that later takes the messages. It installs the closer through which a
// termination request reaches the probe, as the shell does for its window.
WindowHandle makeCloseProbe();

// The messages posted to the probe so far, in order; returns without waiting.
std::vector<std::uint32_t> takeProbeMessages(WindowHandle probe);

}  // namespace korvel::test
