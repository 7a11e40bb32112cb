// The main thread's message loop on Windows, and the two posting calls made through pointers
// to their imports.
#include <windows.h>

#include "core/system_error.hpp"
#include "shell/tray_icon.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {

// The portable constants must equal the windows.h values, or messages posted by portable code
// would not match what the window procedure tests.
static_assert(wM_DESTROY == WM_DESTROY && wM_CLOSE == WM_CLOSE && wM_QUIT == WM_QUIT &&
              wM_LBUTTONDOWN == WM_LBUTTONDOWN && wM_LBUTTONUP == WM_LBUTTONUP &&
              wM_LBUTTONDBLCLK == WM_LBUTTONDBLCLK && wM_RBUTTONUP == WM_RBUTTONUP &&
              wM_USER == WM_USER);

namespace {

// Constant pointers to the imports; the imported namespace calls through them.
void(WINAPI* const postQuitMessageProc)(int) = &PostQuitMessage;
BOOL(WINAPI* const postMessageProc)(HWND, UINT, WPARAM, LPARAM) = &PostMessageW;

}  // namespace

namespace imported {

void postQuitMessage(int exitCode) {
    postQuitMessageProc(exitCode);
}

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    postMessageProc(static_cast<HWND>(wnd), msg, static_cast<WPARAM>(wParam),
                    static_cast<LPARAM>(lParam));
}

}  // namespace imported

// A null window filter takes messages for every window of this thread as well as thread messages.
// GetMessageW returns -1 on error, which raises, and 0 once WM_QUIT is taken, which ends the loop.
void simpleMainWinMsgsLoop() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) raiseLastError("GetMessage");
        if (got == 0) return;
        DispatchMessageW(&msg);
    }
}

}  // namespace korvel
