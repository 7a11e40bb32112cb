// Text for standard error, where the program's few own lines go.
#pragma once

#include <string_view>

namespace korvel {

// Writes all of `text` to standard error and flushes it; false when the stream takes no more.
bool writeToStderr(std::string_view text);

}  // namespace korvel
