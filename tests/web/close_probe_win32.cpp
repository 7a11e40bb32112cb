#include <windows.h>

#include "close_probe.hpp"
#include "core/terminator.hpp"

namespace korvel::test {
namespace {

// Stands in for the shell's closer, which posts the same message to the hidden window.
void postClose(WindowHandle wnd) {
    PostMessageW(static_cast<HWND>(wnd), WM_CLOSE, 0, 0);
}

}  // namespace

WindowHandle makeCloseProbe() {
    setMainWindowCloser(&postClose);
    // a message-only window of a system class, never shown
    return CreateWindowExW(0, L"STATIC", L"KorvelHTTP test probe", 0, 0, 0, 0, 0, HWND_MESSAGE,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

std::vector<std::uint32_t> takeProbeMessages(WindowHandle probe) {
    std::vector<std::uint32_t> taken;
    MSG msg;
    while (PeekMessageW(&msg, static_cast<HWND>(probe), 0, 0, PM_REMOVE))
        taken.push_back(msg.message);
    return taken;
}

}  // namespace korvel::test
