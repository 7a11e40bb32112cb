#include "close_probe.hpp"
#include "shell/posix/message_queue.hpp"

namespace korvel::test {

WindowHandle makeCloseProbe() {
    static int probe = 0;
    return &probe;
}

std::vector<std::uint32_t> takeProbeMessages(WindowHandle probe) {
    // a marker of our own ends the messages posted before it
    constexpr std::uint32_t marker = wM_USER + 77;
    postMessage(probe, marker, 0, 0);
    std::vector<std::uint32_t> taken;
    for (;;) {
        const QueuedMessage m = queueGetMessage();
        if (m.wnd == probe && m.msg == marker) return taken;
        if (m.wnd == probe) taken.push_back(m.msg);
    }
}

}  // namespace korvel::test
