// The program's arguments and the one option it knows.
#pragma once

#include <string>
#include <vector>

namespace korvel {

// The arguments after the program name, as UTF-8 texts.
std::vector<std::string> programArguments(int argc, char** argv);

// True when one argument is exactly "--NoHideConsole".
bool hasNoHideConsole(const std::vector<std::string>& args);

}  // namespace korvel
