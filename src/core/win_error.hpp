// The error raised when a tested system call fails: it names the call and carries the
// system's message for the error code.
#pragma once

#include <stdexcept>
#include <string>

namespace korvel {

class WinApiError : public std::runtime_error {
  public:
    WinApiError(std::string call, unsigned long code, const std::string& message)
        : std::runtime_error(call + ": " + message), call_(std::move(call)), code_(code) {}
    const std::string& call() const noexcept { return call_; }
    unsigned long code() const noexcept { return code_; }

  private:
    std::string call_;
    unsigned long code_;
};

// The system's message for an error code (GetLastError on Windows, errno elsewhere).
std::string systemErrorMessage(unsigned long code);

// Raises WinApiError for `call` with the calling thread's last error code.
[[noreturn]] void raiseLastError(const std::string& call);

// Raises WinApiError for `call` with the given code.
[[noreturn]] void raiseError(const std::string& call, unsigned long code);

}  // namespace korvel
