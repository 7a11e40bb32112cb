// DestroyWindow and DefWindowProcW: WM_CLOSE destroys the window; the procedure gets
// WM_DESTROY, then the record and its mark are gone.
#include <unistd.h>

#include "shell/posix/layer.hpp"
#include "shell/posix/window_table.hpp"
#include "shell/tray_window.hpp"

namespace korvel {

bool destroyWindow(WindowHandle wnd) {
    auto& table = posix::windowTable();
    {
        std::lock_guard lock(table.m);
        const auto it = table.windows.find(wnd);
        if (it == table.windows.end() || it->second->destroying) return false;
        it->second->destroying = true;
    }
    trayWindowProc(wnd, wM_DESTROY, 0, 0);
    std::unique_ptr<posix::PosixWindow> gone;
    {
        std::lock_guard lock(table.m);
        const auto it = table.windows.find(wnd);
        gone = std::move(it->second);
        table.windows.erase(it);
    }
    ::close(gone->mark);
    return true;
}

// The default handling that matters here: WM_CLOSE destroys the window.
std::intptr_t defWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg == wM_CLOSE) destroyWindow(wnd);
    return 0;
}

}  // namespace korvel
