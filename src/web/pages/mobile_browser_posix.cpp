#include <regex.h>

#include <stdexcept>
#include <string>

#include "web/pages/mobile_browser.hpp"

namespace korvel {
namespace {

class CompiledPattern {
  public:
    CompiledPattern() {
        const std::string source(mobileAgentPattern);
        if (regcomp(&re_, source.c_str(), REG_EXTENDED | REG_NEWLINE) != 0)
            throw std::logic_error("the mobile-browser pattern does not compile");
    }
    ~CompiledPattern() { regfree(&re_); }
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    // regexec reads up to a NUL byte; the caller hands it NUL-free pieces.
    bool search(const std::string& piece) const {
        return regexec(&re_, piece.c_str(), 0, nullptr, 0) == 0;
    }

  private:
    regex_t re_{};
};

const CompiledPattern& compiledPattern() {
    static const CompiledPattern compiled;
    return compiled;
}

}  // namespace

bool matchesMobileAgent(std::string_view bytes) {
    const CompiledPattern& re = compiledPattern();
    // No part of the pattern matches a newline or a NUL byte, so a match lies wholly within
    // one stretch between them; searching stretch by stretch keeps a NUL from hiding the rest.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find('\0', start);
        const std::string piece(bytes.substr(start, end - start));
        if (re.search(piece)) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

}  // namespace korvel
