/*
 * On Windows, postMessage is PostMessageW with the handle cast back to HWND and its result
 * dropped.
 */
#include <windows.h>

#include "win_messages.hpp"

namespace korvel {

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    PostMessageW(static_cast<HWND>(wnd), msg, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

}  // namespace korvel
