// The resources built into the executable, and its version number.
#pragma once

#include <string>

namespace korvel {

// The file version of the executable's version block as "major.minor"; "?" when the block
// holds no fixed file information.
std::string getModuleFileVersion();

}  // namespace korvel
