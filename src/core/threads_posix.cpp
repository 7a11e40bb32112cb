/*
 * Starts a detached POSIX thread with a chosen stack size. The body moves to the heap, and its
 * ownership passes to the thread only when pthread_create succeeds; runBody deletes it after
 * running.
 */
#include <pthread.h>

#include <memory>

#include "core/threads.hpp"

namespace korvel {
namespace {

void* runBody(void* arg) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

}  // namespace

bool startSmallStackThread(std::size_t stackReserve, std::function<void()> body) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    // The && chain stops at the first failure. A size below PTHREAD_STACK_MIN makes setstacksize
    // fail, so no thread starts and false is returned.
    const bool started = pthread_attr_setstacksize(&attr, stackReserve) == 0 &&
                         pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0 &&
                         pthread_create(&thread, &attr, &runBody, owned.get()) == 0;
    pthread_attr_destroy(&attr);
    // On failure `owned` still holds the body and destroys it here, so nothing leaks.
    if (started) owned.release();  // the thread owns it now
    return started;
}

}  // namespace korvel
