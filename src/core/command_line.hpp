// The program's arguments and the one option it knows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The arguments after the program name, as UTF-8 texts.
std::vector<std::string> programArguments(int argc, char** argv);

// True when one argument is exactly "--NoHideConsole".
bool hasNoHideConsole(const std::vector<std::string>& args);

// The address of the program's own computer: the information page's host, and the one client
// address that may stop the program and see its settings.
inline constexpr std::string_view localClientAddress = "127.0.0.1";

// The information page's address: http://127.0.0.1, ":" and the port unless it is 80, "/info".
std::string infoPageUrl(std::int32_t httpPort);

}  // namespace korvel
