#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/loopback_socket.hpp"

namespace korvel::testing {
namespace {

int fd(SocketHandle s) {
    return static_cast<int>(s);
}

SocketHandle handle(int f) {
    return f < 0 ? noSocket : static_cast<SocketHandle>(f);
}

}  // namespace

void startTestSockets() {
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

SocketHandle listenOn(const std::string& address, std::uint16_t port) {
    startTestSockets();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string where = "listening on " + address + " port " + std::to_string(port);
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        throw std::runtime_error(where + ": not a numeric address");
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    const int s = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (s < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (found->ai_family == AF_INET6) ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (::bind(s, found->ai_addr, found->ai_addrlen) != 0 || ::listen(s, 16) != 0) {
        const int e = errno;
        ::close(s);
        throw std::runtime_error(where + ": " + std::strerror(e));
    }
    return handle(s);
}

std::uint16_t localPort(SocketHandle s) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(fd(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

std::vector<bool> waitReadable(const std::vector<SocketHandle>& sockets,
                               std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    fds.reserve(sockets.size());
    for (SocketHandle s : sockets) fds.push_back(pollfd{fd(s), POLLIN, 0});
    std::vector<bool> ready(sockets.size(), false);
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
    if (n <= 0) return ready;
    for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = fds[i].revents != 0;
    return ready;
}

SocketHandle acceptConnection(SocketHandle listener) {
    int s;
    do {
        s = ::accept(fd(listener), nullptr, nullptr);
    } while (s < 0 && errno == EINTR);
    return handle(s);
}

bool sendAll(SocketHandle s, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd(s), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

long receiveSome(SocketHandle s, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = ::recv(fd(s), buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
}

void shutdownSending(SocketHandle s) {
    ::shutdown(fd(s), SHUT_WR);
}

void setLingerZero(SocketHandle s) {
    const linger l{1, 0};
    ::setsockopt(fd(s), SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

void setNoDelay(SocketHandle s) {
    const int one = 1;
    ::setsockopt(fd(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void closeSocket(SocketHandle s) {
    if (s != noSocket) ::close(fd(s));
}

}  // namespace korvel::testing
