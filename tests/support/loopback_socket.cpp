#include "support/loopback_socket.hpp"

namespace korvel::testing {

std::string loopbackHost(LoopbackFamily family) {
    return family == LoopbackFamily::v6 ? "::1" : "127.0.0.1";
}

SocketHandle listenLoopback(LoopbackFamily family, std::uint16_t port) {
    return listenOn(loopbackHost(family), port);
}

std::uint16_t unusedLoopbackPort(LoopbackFamily family) {
    const SocketHandle s = listenLoopback(family, 0);
    const std::uint16_t port = localPort(s);
    closeSocket(s);
    return port;
}

}  // namespace korvel::testing
