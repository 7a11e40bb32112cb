/*
 * Reads a socket's keep-alive switch and its TCP idle, interval and probe-count options with
 * getsockopt, treating the handle as an int descriptor.
 */
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "keepalive_probe.hpp"

namespace korvel::testing {
namespace {

std::optional<int> option(TcpConnection::Handle s, int level, int name) {
    int value = 0;
    socklen_t len = sizeof value;
    // A failing getsockopt gives an empty value rather than an error.
    if (::getsockopt(static_cast<int>(s), level, name, &value, &len) != 0) return std::nullopt;
    return value;
}

}  // namespace

KeepAliveSeen keepAliveOf(TcpConnection::Handle s) {
    return KeepAliveSeen{
        option(s, SOL_SOCKET, SO_KEEPALIVE).value_or(0) != 0, option(s, IPPROTO_TCP, TCP_KEEPIDLE),
        option(s, IPPROTO_TCP, TCP_KEEPINTVL), option(s, IPPROTO_TCP, TCP_KEEPCNT)};
}

}  // namespace korvel::testing
