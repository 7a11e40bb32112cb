// The web server thread.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/terminator.hpp"

namespace korvel {

struct RouteContext;

// An input or output failure of the server itself: the listening port cannot be opened.
// Like a resource that cannot be loaded, it ends the server thread silently.
class ServerIoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Loads the server's resources, starts the start-up step thread and serves HTTP on
// cfg.httpPort on the calling thread for the rest of the run. Returns, silently, only when
// a resource cannot be loaded or the port cannot be opened; any other failure is raised.
void httpStart(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td);

// One second after the resources are loaded: counts the web server's start-up step.
void initStepThread(TerminatorData td);

// Listens on `port` of every IPv4 address of the computer and serves each accepted
// connection on a thread of its own with `routeRequest`; raises ServerIoError when the port
// cannot be opened, and otherwise never returns.
void serveHttp(std::int32_t port, std::shared_ptr<const RouteContext> ctx);

}  // namespace korvel
