// A server of the tests' own on a free loopback port, with the given caps and time-outs.
#pragma once

#include <cstdint>

#include "web/connection_caps.hpp"
#include "web/http_server.hpp"

namespace korvel::test {

// Serves the program's routes (default configuration, empty current information, a lifecycle
// record without a window) on a free port for the rest of the test program; the port, once it
// accepts connections, or after a minute.
std::uint16_t startTestServer(ConnectionCaps caps = serverConnectionCaps,
                              ServerTimeouts timeouts = serverTimeouts);

}  // namespace korvel::test
