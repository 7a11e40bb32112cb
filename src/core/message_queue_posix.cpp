#include <condition_variable>
#include <deque>
#include <mutex>

#include "message_queue_posix.hpp"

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

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (wnd == nullptr) return;  // as PostMessageW to no window posts nothing here
    queuePostMessage({wnd, msg, wParam, lParam});
}

}  // namespace korvel
