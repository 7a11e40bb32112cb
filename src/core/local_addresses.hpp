// The addresses of the program's own computer: the one client that may stop the program and
// see its settings, and the information page's address that the tray icon shows and opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The address of the program's own computer: the information page's host, and the one client
// address that may stop the program and see its settings.
inline constexpr std::string_view localClientAddress = "127.0.0.1";

// The information page's address: http://127.0.0.1, ":" and the port unless it is 80, "/info".
std::string infoPageUrl(std::int32_t httpPort);

}  // namespace korvel
