// PostMessageW, PostQuitMessage, GetMessageW and DispatchMessageW: the main thread's message
// queue. The main thread takes each message from it and hands it to the window's procedure;
// WM_QUIT ends the loop.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "shell/posix/layer.hpp"
#include "shell/tray_icon.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {
namespace {

struct MessageQueue {
    std::mutex m;
    std::condition_variable cv;
    std::deque<QueuedMessage> q;
};

MessageQueue& theQueue() {
    static MessageQueue* q = new MessageQueue;  // lives until the process ends
    return *q;
}

}  // namespace

void queuePostMessage(const QueuedMessage& msg) {
    auto& mq = theQueue();
    {
        std::lock_guard lock(mq.m);
        mq.q.push_back(msg);
    }
    mq.cv.notify_one();
}

QueuedMessage queueGetMessage() {
    auto& mq = theQueue();
    std::unique_lock lock(mq.m);
    mq.cv.wait(lock, [&] { return !mq.q.empty(); });
    QueuedMessage msg = mq.q.front();
    mq.q.pop_front();
    return msg;
}

namespace imported {

// The quit message is a message for the thread, not for a window.
void postQuitMessage(int exitCode) {
    queuePostMessage({nullptr, wM_QUIT, static_cast<std::uintptr_t>(exitCode), 0});
}

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (wnd == nullptr) return;  // as PostMessageW to no window posts nothing here
    queuePostMessage({wnd, msg, wParam, lParam});
}

}  // namespace imported

void dispatchMessage(const QueuedMessage& m) {
    if (m.wnd != nullptr && isLiveWindow(m.wnd)) trayWindowProc(m.wnd, m.msg, m.wParam, m.lParam);
}

void simpleMainWinMsgsLoop() {
    for (;;) {
        const QueuedMessage m = queueGetMessage();
        if (m.msg == wM_QUIT) return;
        dispatchMessage(m);
    }
}

}  // namespace korvel
