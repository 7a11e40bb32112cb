/*
 * POSIX side of the TCP client. tcpConnect walks the resolver's list and opens a close-on-exec
 * socket for each address. It wraps the first socket that connects, with keep-alive switched on,
 * in a TcpConnection that owns the descriptor. receive retries a wait that a signal interrupts,
 * and close may be called any number of times.
 */
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "acquisition/tcp_client.hpp"

namespace korvel {
namespace {

// Lets unique_ptr hand the resolver's list back through freeaddrinfo on every return path.
struct AddrInfoFree {
    void operator()(addrinfo* a) const { ::freeaddrinfo(a); }
};

// Keep-alive with the probe times of tcp_client.hpp. A socket that refuses an option keeps
// working without it, as a connection without keep-alive.
void switchOnKeepAlive(int s) {
    const int values[][3] = {
        {SOL_SOCKET, SO_KEEPALIVE, 1},
        {IPPROTO_TCP, TCP_KEEPIDLE, static_cast<int>(tcpKeepAliveIdle.count())},
        {IPPROTO_TCP, TCP_KEEPINTVL, static_cast<int>(tcpKeepAliveInterval.count())},
        {IPPROTO_TCP, TCP_KEEPCNT, tcpKeepAliveProbes},
    };
    for (const auto& [level, name, value] : values)
        ::setsockopt(s, level, name, &value, sizeof value);
}

}  // namespace

std::optional<std::size_t> TcpConnection::receive(char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(static_cast<int>(h_), into, size, 0);
        // A peer that closed its side gives 0, which reaches the caller as the end of the stream.
        if (n >= 0) return static_cast<std::size_t>(n);
        // A signal that interrupts the wait restarts the receive; any other error gives nothing.
        if (errno != EINTR) return std::nullopt;
    }
}

void TcpConnection::close() noexcept {
    if (h_ == noHandle) return;
    ::close(static_cast<int>(h_));
    // Resetting the handle makes a second close, the destructor's included, do nothing.
    h_ = noHandle;
}

TcpConnection tcpConnect(const std::string& host, const std::string& port) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return {};
    // Owns the list from here on, so every return below frees it.
    const std::unique_ptr<addrinfo, AddrInfoFree> list(found);

    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            switchOnKeepAlive(s);
            return TcpConnection(static_cast<TcpConnection::Handle>(s));
        }
        ::close(s);
    }
    // An unopened connection: no address gave a socket that connected.
    return {};
}

}  // namespace korvel
