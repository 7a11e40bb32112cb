#include "support/loopback_socket.hpp"

#include <stdexcept>

namespace korvel::testing {

std::string loopbackHost(LoopbackFamily family) {
    return family == LoopbackFamily::v6 ? "::1" : "127.0.0.1";
}

SocketHandle listenLoopback(LoopbackFamily family, std::uint16_t port) {
    return listenOn(loopbackHost(family), port);
}

bool loopbackAvailable(LoopbackFamily family) {
    try {
        closeSocket(listenLoopback(family, 0));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

std::uint16_t unusedLoopbackPort(LoopbackFamily family) {
    const SocketHandle s = listenLoopback(family, 0);
    const std::uint16_t port = localPort(s);
    closeSocket(s);
    return port;
}

}  // namespace korvel::testing
