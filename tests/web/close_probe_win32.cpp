#include <windows.h>

#include "close_probe.hpp"

namespace korvel::test {

WindowHandle makeCloseProbe() {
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
