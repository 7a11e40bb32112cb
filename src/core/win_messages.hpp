// Window handles and the window messages that cross threads: the termination request posts
// WM_CLOSE to the hidden main window from any thread.
#pragma once

#include <cstdint>

namespace korvel {

// An opaque window handle (HWND on Windows; the program's own window record elsewhere).
using WindowHandle = void*;

inline constexpr std::uint32_t wM_DESTROY = 0x0002;
inline constexpr std::uint32_t wM_CLOSE = 0x0010;
inline constexpr std::uint32_t wM_QUIT = 0x0012;
inline constexpr std::uint32_t wM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t wM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t wM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t wM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t wM_USER = 0x0400;

// PostMessageW: queues the message for the window's thread; the result is not looked at.
void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace korvel
