// A POSIX extended regular expression, searched in bytes the way regcomp with REG_EXTENDED |
// REG_NEWLINE (and no other flag) and regexec without flags search a text: case-sensitive,
// "." and non-matching lists never match a newline, and inside a bracket expression a
// backslash is an ordinary character. The same engine on every platform.
#pragma once

#include <memory>
#include <string_view>

namespace korvel {

class PosixExtendedRegex {
  public:
    // Raises std::invalid_argument when `source` does not compile, or holds a newline or a
    // NUL byte.
    explicit PosixExtendedRegex(std::string_view source);
    ~PosixExtendedRegex();
    PosixExtendedRegex(const PosixExtendedRegex&) = delete;
    PosixExtendedRegex& operator=(const PosixExtendedRegex&) = delete;

    // True when the expression matches anywhere in `bytes`. A NUL byte ends a stretch of text
    // as it ends the text for regexec, and the search goes on after it. Safe to call from
    // several threads at once. Raises std::runtime_error when the search of one line needs
    // more steps than Boost allows for its length (see posix_regex.cpp).
    bool foundIn(std::string_view bytes) const;

  private:
    struct Compiled;
    std::unique_ptr<const Compiled> compiled_;
};

}  // namespace korvel
