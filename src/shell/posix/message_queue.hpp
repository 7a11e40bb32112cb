// The main thread's message queue on POSIX systems: what PostMessageW, PostQuitMessage and
// GetMessageW do for the one hidden window on Windows.
#pragma once

#include <cstdint>

#include "core/win_messages.hpp"

namespace korvel {

struct QueuedMessage {
    WindowHandle wnd = nullptr;
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Appends a message; safe from any thread and from a signal handler's helper thread.
void queuePostMessage(const QueuedMessage& m);

// Blocks until a message is there and takes it (GetMessageW).
QueuedMessage queueGetMessage();

}  // namespace korvel
