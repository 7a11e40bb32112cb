#include <winsock2.h>

#include "keepalive_probe.hpp"

namespace korvel::testing {
namespace {

// The option numbers of IPPROTO_TCP that Windows 10 reads back (in seconds and counts); the
// MinGW headers do not name them.
constexpr int tcpKeepIdleOption = 3;
constexpr int tcpKeepCntOption = 16;
constexpr int tcpKeepIntvlOption = 17;

std::optional<int> option(TcpConnection::Handle s, int level, int name) {
    DWORD value = 0;
    int len = sizeof value;
    if (::getsockopt(static_cast<SOCKET>(s), level, name, reinterpret_cast<char*>(&value), &len) !=
        0)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

KeepAliveSeen keepAliveOf(TcpConnection::Handle s) {
    return KeepAliveSeen{option(s, SOL_SOCKET, SO_KEEPALIVE).value_or(0) != 0,
                         option(s, IPPROTO_TCP, tcpKeepIdleOption),
                         option(s, IPPROTO_TCP, tcpKeepIntvlOption),
                         option(s, IPPROTO_TCP, tcpKeepCntOption)};
}

}  // namespace korvel::testing
