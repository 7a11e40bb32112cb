// The process's console window.
#pragma once

#include "core/window_handle.hpp"

namespace korvel {

// GetConsoleWindow: the console window's handle, null when there is none. Nothing in the
// program calls it.
WindowHandle getConsoleWindow();

// Hides the console window and gives it exactly the tool-window extended style, so that it
// stays off the task bar and out of the window switcher. The results are not looked at.
void hideConsole();

}  // namespace korvel
