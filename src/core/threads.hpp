// Threads that run for the rest of the process and are never joined.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace korvel {

// Starts a detached thread; a failure that escapes `body` ends that thread alone with a
// one-line report on standard error.
void startThread(std::string name, std::function<void()> body);

// Starts a detached thread whose stack is `stackReserve` bytes of address space, for threads
// of which there are many at once; false when the system gives no thread, and then `body`
// never runs. `body` must not let a failure escape.
bool startSmallStackThread(std::size_t stackReserve, std::function<void()> body);

}  // namespace korvel
