#include "core/stderr_text.hpp"

#include <cstdio>

namespace korvel {

bool writeToStderr(std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stderr) == text.size() &&
           std::fflush(stderr) == 0;
}

}  // namespace korvel
