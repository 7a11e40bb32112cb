#include <csignal>

#include "socket_layer.hpp"

namespace korvel {

// POSIX sockets need no start-up; a peer that closes while we write must not kill the process.
bool SocketLayer::start() {
    std::signal(SIGPIPE, SIG_IGN);
    started_ = true;
    return true;
}

SocketLayer::~SocketLayer() = default;

}  // namespace korvel
