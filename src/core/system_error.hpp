// How the program reports failures and missing results, one way for each kind:
//
//   what                                 how                       where
//   -----------------------------------  ------------------------  --------------------------
//   a tested Windows call that failed,   WinApiError: a            "GetModuleHandle",
//     or its POSIX stand-in              std::system_error whose   "FindResource", "LoadImage",
//                                        what() begins with the    "CreateWindowEx",
//                                        Windows call's name       "GetCurrentDirectory" ...
//   another copy took the single-        WindowMarkTaken, a        "CreateWindowEx", in the
//     instance mark at the same instant  WinApiError of its own    POSIX layer's window
//                                                                  ("shell/tray_icon.hpp")
//   another system or socket call that   std::system_error with    setsockopt, opening the
//     failed                             the code it gives         listening port, threads
//   a socket call that the HTTP stream   asio's error_code, as     each receive and send, a
//     reports to Beast                   Beast's streams take it   time-out
//   a bad configuration file             ConfigError               "core/config.hpp"
//   no value, or bytes that do not       std::optional: nothing    the request view, decoding
//     parse                                                        UTF-8, reading a whole file
//   a call that reports failure through  bool                      registering the window
//     its result                                                   class, adding the tray
//                                                                  icon, writing a whole file,
//                                                                  starting a small thread
//                                        the text to show          starting the socket layer
//   a result that is not looked at       the system's, unchanged   ShellExecute (above 32 on
//                                        or none                   success), hiding the
//                                                                  console, posting messages
//
// So one `catch (const std::system_error&)` takes every failure of the system underneath.
// The code is GetLastError's in std::system_category() on Windows, and errno's in
// std::generic_category() elsewhere; there a stand-in's text names the POSIX call after the
// Windows one: "CreateWindowEx: pipe2: Too many open files".
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace korvel {

class WinApiError : public std::system_error {
  public:
    // `call` is the Windows call's name, a literal; `text` the whole message, which begins
    // with it.
    WinApiError(const char* call, std::error_code code, const std::string& text)
        : std::system_error(code), call_(call), text_(text) {}
    const char* call() const noexcept { return call_; }
    const char* what() const noexcept override { return text_.what(); }

  private:
    const char* call_;
    std::runtime_error text_;  // copied without a failure, as exceptions must be
};

// The category of the system's error codes: std::system_category() on Windows,
// std::generic_category() (errno) elsewhere.
const std::error_category& systemErrorCategory();

// The system's message for an error code (GetLastError's on Windows, errno's elsewhere).
std::string systemErrorMessage(int code);

// Raises WinApiError for `call` with the calling thread's last error code (GetLastError on
// Windows, errno elsewhere): "call: message".
[[noreturn]] void raiseLastError(const char* call);

// Raises WinApiError for `call` with the given code: "call: message".
[[noreturn]] void raiseError(const char* call, int code);

// For a POSIX stand-in of the Windows call `call`, whose POSIX call `posixCall` failed with
// errno or the given code: "call: posixCall: message".
[[noreturn]] void raiseLastError(const char* call, const char* posixCall);
[[noreturn]] void raiseError(const char* call, const char* posixCall, int code);

}  // namespace korvel
