// The process's current directory and the file-system facts that the configuration needs.
#pragma once

#include <string>

namespace korvel {

// The current directory as UTF-8; raises WinApiError "GetCurrentDirectory" on failure.
std::string currentDirectory();

// The separator between a directory and a file name: a backslash on Windows, "/" elsewhere.
extern const char pathSeparator;

// True when the path names an existing entry that is not a directory; any failure of the
// test counts as false.
bool isExistingFile(const std::string& utf8Path);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& utf8Path, std::string& bytes);

// Writes a whole file; false when it cannot be created or written.
bool writeWholeFile(const std::string& utf8Path, const std::string& bytes);

}  // namespace korvel
