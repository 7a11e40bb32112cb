#include <regex>

#include "web/pages/mobile_browser.hpp"

namespace korvel {
namespace {

// std::regex's POSIX extended grammar has no newline-sensitive mode, so the text is searched
// line by line; no part of the pattern can match a newline, so a match lies within one line.
// A NUL byte ends a stretch the same way, as it ends the text for a POSIX regexec. The
// polynomial (breadth-first) matcher keeps the stack flat on long header values.
const std::regex& compiledPattern() {
    static const std::regex re(
        mobileAgentPattern.begin(), mobileAgentPattern.end(),
        std::regex::extended | std::regex::nosubs | std::regex_constants::__polynomial);
    return re;
}

}  // namespace

bool matchesMobileAgent(std::string_view bytes) {
    const std::regex& re = compiledPattern();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find_first_of(std::string_view("\n\0", 2), start);
        const std::string_view piece = bytes.substr(start, end - start);
        if (std::regex_search(piece.begin(), piece.end(), re)) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace korvel
