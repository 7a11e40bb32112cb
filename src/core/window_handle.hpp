// The handle of a window, opaque to everything but the shell that made the window.
#pragma once

namespace korvel {

// HWND on Windows; the shell's own window record elsewhere.
using WindowHandle = void*;

}  // namespace korvel
