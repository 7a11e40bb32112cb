// GetMessageW and DispatchMessageW: the main thread takes each message from its queue and
// hands it to the window's procedure; WM_QUIT ends the loop.
#include "shell/posix/layer.hpp"
#include "shell/posix/window_table.hpp"

namespace korvel {

void dispatchMessage(const QueuedMessage& m) {
    if (m.wnd != nullptr && posix::isLiveWindow(m.wnd))
        trayWindowProc(m.wnd, m.msg, m.wParam, m.lParam);
}

void simpleMainWinMsgsLoop() {
    for (;;) {
        const QueuedMessage m = queueGetMessage();
        if (m.msg == wM_QUIT) return;
        dispatchMessage(m);
    }
}

}  // namespace korvel
