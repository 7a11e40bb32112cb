/*
 * Turns SIGINT and SIGTERM into WM_CLOSE. The handler does only an async-signal-safe write of the
 * signal number into a pipe. A detached thread reads each number and posts WM_CLOSE to every
 * window. With no window left, it restores the default action and re-raises, so the process ends
 * as the signal alone would end it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "core/win_error.hpp"
#include "shell/posix/layer.hpp"

namespace korvel {
namespace {

// The handler only writes the signal's number into a pipe; a thread of its own reads it and
// posts the messages.
int signalPipe[2] = {-1, -1};

// write may change errno, and the interrupted code may be about to read errno.
void onCloseSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
    errno = savedErrno;
}

void readCloseSignals() {
    for (;;) {
        unsigned char sig = 0;
        const ssize_t n = ::read(signalPipe[0], &sig, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 means the write end is closed, so the reader ends.
        if (n <= 0) return;
        // With zero windows nothing would close, so the signal takes its default effect.
        if (postToEveryWindow(wM_CLOSE) == 0) {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
    }
}

void install() {
    // The error is named "CreateWindowEx" because installation happens during window creation. The
    // pipe must exist before any handler can write to it.
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) raiseLastError("CreateWindowEx");
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
    // The write end is non-blocking, so a full pipe drops the byte rather than stalling inside the
    // handler.
    std::thread(readCloseSignals).detach();
    struct sigaction sa {};
    sa.sa_handler = &onCloseSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts elsewhere instead of failing
    // them with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

// call_once makes a second window creation reuse the same pipe, thread and handlers.
void installCloseSignals() {
    static std::once_flag once;
    std::call_once(once, install);
}

}  // namespace korvel
