// Threads that run for the rest of the process and are never joined.
#pragma once

#include <functional>
#include <string>

namespace korvel {

// Starts a detached thread; a failure that escapes `body` ends that thread alone with a
// one-line report on standard error.
void startThread(std::string name, std::function<void()> body);

}  // namespace korvel
