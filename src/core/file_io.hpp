// Whole files read and written by their UTF-8 paths.
#pragma once

#include <optional>
#include <string>

namespace korvel {

// True when the path names an existing entry that is not a directory; any failure of the
// test counts as false.
bool isExistingFile(const std::string& utf8Path);

// A whole file's bytes; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& utf8Path);

// Writes a whole file; false when it cannot be created or written.
bool writeWholeFile(const std::string& utf8Path, const std::string& bytes);

}  // namespace korvel
