// Windows calls made through function pointers taken from their imports, under the names of
// the calls, in a namespace of their own so that they stand beside the direct wrappers.
#pragma once

#include <cstdint>

#include "shell/window_messages.hpp"

namespace korvel::imported {

// Shell_NotifyIconW; `data` is the platform's notification record (NOTIFYICONDATAW on
// Windows, NotifyIconRecord elsewhere). True for a non-zero result.
bool c_Shell_NotifyIcon(std::uint32_t message, void* data);

// PostQuitMessage: asks the calling thread's message loop to end.
void postQuitMessage(int exitCode);

// PostMessageW; the result is dropped. The termination's WM_CLOSE goes through it.
void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace korvel::imported
