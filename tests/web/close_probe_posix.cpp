#include <mutex>

#include "close_probe.hpp"
#include "core/terminator.hpp"

namespace korvel::test {
namespace {

// The windows that termination requests were to close, in order.
struct Closed {
    std::mutex m;
    std::vector<WindowHandle> windows;
};

Closed& closed() {
    static Closed* c = new Closed;  // lives until the process ends
    return *c;
}

// Stands in for the shell's closer: what it would post to the window is recorded instead.
void recordClose(WindowHandle wnd) {
    auto& c = closed();
    std::lock_guard lock(c.m);
    c.windows.push_back(wnd);
}

}  // namespace

WindowHandle makeCloseProbe() {
    setMainWindowCloser(&recordClose);
    static int probe = 0;
    return &probe;
}

std::vector<std::uint32_t> takeProbeMessages(WindowHandle probe) {
    auto& c = closed();
    std::lock_guard lock(c.m);
    std::vector<std::uint32_t> taken;
    std::erase_if(c.windows, [&](WindowHandle wnd) {
        if (wnd != probe) return false;
        taken.push_back(wM_CLOSE);
        return true;
    });
    return taken;
}

}  // namespace korvel::test
