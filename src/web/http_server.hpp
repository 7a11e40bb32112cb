// The web server thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/terminator.hpp"
#include "web/connection_caps.hpp"

namespace korvel {

struct RouteContext;

// The stack reserve of each connection thread: the deepest request (an 8-KiB User-Agent
// through the mobile-browser pattern, the first use of the deepest page template) needs a
// fraction of it. The sanitizers make every frame several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t connectionStackReserve = 1024 * 1024;
#else
inline constexpr std::size_t connectionStackReserve = 256 * 1024;
#endif

// How long the server waits for a client before it drops the connection.
struct ServerTimeouts {
    std::chrono::milliseconds idle;    // for data to move, in each receive and each send
    std::chrono::milliseconds header;  // for a request's header, from its first byte
    std::chrono::milliseconds body;    // for its body, from the end of the header
};

// A connection on which nothing moves for 5 s is closed, and so is one whose request comes
// too slowly: its header must be in 10 s after its first byte, its body 10 s after the
// header.
inline constexpr ServerTimeouts serverTimeouts{std::chrono::seconds(5), std::chrono::seconds(10),
                                               std::chrono::seconds(10)};

// Loads the server's resources, starts the start-up step thread and serves HTTP on
// cfg.httpPort on the calling thread for the rest of the run. Returns, silently, only when
// a resource cannot be loaded or the port cannot be opened; any other failure is raised.
void httpStart(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td);

// One second after the resources are loaded: counts the web server's start-up step.
void initStepThread(TerminatorData td);

// Listens on `port` of every IPv4 address of the computer and serves each accepted
// connection on a thread of its own with `routeRequest`, as many at once as `caps` allow and
// for as long as `timeouts` allow;
// raises std::system_error with the system's code when the port cannot be opened (like a
// resource that cannot be loaded, it ends the server thread silently), and otherwise never
// returns.
void serveHttp(std::int32_t port, std::shared_ptr<const RouteContext> ctx,
               ConnectionCaps caps = serverConnectionCaps,
               ServerTimeouts timeouts = serverTimeouts);

}  // namespace korvel
