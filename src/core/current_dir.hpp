// The process's current directory and the separator of its paths.
#pragma once

#include <string>

namespace korvel {

// The current directory as UTF-8; raises WinApiError "GetCurrentDirectory" on failure.
std::string currentDirectory();

// The separator between a directory and a file name: a backslash on Windows, "/" elsewhere.
extern const char pathSeparator;

}  // namespace korvel
