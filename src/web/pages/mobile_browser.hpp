// The mobile-browser test of the big-digit page: a POSIX extended regular expression over the
// User-Agent header.
#pragma once

#include <string_view>

namespace korvel {

// The pattern's source text, matched case-sensitively, newline-sensitive, as POSIX extended
// syntax defines it (inside a bracket expression a backslash is an ordinary character).
extern const std::string_view mobileAgentPattern;

// True when the pattern matches anywhere in `bytes`: a search of each of its top-level
// alternatives, each compiled once, on first use, and shared by all threads.
bool matchesMobileAgent(std::string_view bytes);

}  // namespace korvel
