#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/loopback_socket.hpp"

namespace korvel::testing {
namespace {

SOCKET sock(SocketHandle s) {
    return static_cast<SOCKET>(s);
}

SocketHandle handle(SOCKET s) {
    return s == INVALID_SOCKET ? noSocket : static_cast<SocketHandle>(s);
}

}  // namespace

void startTestSockets() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data{};
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
        std::atexit([] { WSACleanup(); });
    });
}

SocketHandle listenOn(const std::string& address, std::uint16_t port) {
    startTestSockets();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string where = "listening on " + address + " port " + std::to_string(port);
    if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        throw std::runtime_error(where + ": not a numeric address");
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    const SOCKET s = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET)
        throw std::runtime_error("socket: error " + std::to_string(WSAGetLastError()));
    const BOOL one = TRUE;
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
                 sizeof one);
    if (found->ai_family == AF_INET6)
        ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&one), sizeof one);
    if (::bind(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0 ||
        ::listen(s, 16) != 0) {
        const int e = WSAGetLastError();
        ::closesocket(s);
        throw std::runtime_error(where + ": error " + std::to_string(e));
    }
    return handle(s);
}

std::uint16_t localPort(SocketHandle s) {
    sockaddr_storage addr{};
    int len = sizeof addr;
    if (::getsockname(sock(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
    if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
}

std::vector<bool> waitReadable(const std::vector<SocketHandle>& sockets,
                               std::chrono::milliseconds timeout) {
    std::vector<bool> ready(sockets.size(), false);
    if (sockets.empty()) {
        Sleep(static_cast<DWORD>(timeout.count()));
        return ready;
    }
    fd_set set;
    FD_ZERO(&set);
    for (SocketHandle s : sockets)
        if (set.fd_count < FD_SETSIZE) FD_SET(sock(s), &set);
    timeval tv{static_cast<long>(timeout.count() / 1000),
               static_cast<long>((timeout.count() % 1000) * 1000)};
    if (::select(0, &set, nullptr, nullptr, &tv) <= 0) return ready;
    for (std::size_t i = 0; i < sockets.size(); ++i) ready[i] = FD_ISSET(sock(sockets[i]), &set);
    return ready;
}

SocketHandle acceptConnection(SocketHandle listener) {
    return handle(::accept(sock(listener), nullptr, nullptr));
}

bool sendAll(SocketHandle s, std::string_view bytes) {
    while (!bytes.empty()) {
        const int chunk = bytes.size() > 65536 ? 65536 : static_cast<int>(bytes.size());
        const int n = ::send(sock(s), bytes.data(), chunk, 0);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

long receiveSome(SocketHandle s, char* buffer, std::size_t size) {
    const int chunk = size > 65536 ? 65536 : static_cast<int>(size);
    const int n = ::recv(sock(s), buffer, chunk, 0);
    return n < 0 ? -1 : static_cast<long>(n);
}

void shutdownSending(SocketHandle s) {
    ::shutdown(sock(s), SD_SEND);
}

void setLingerZero(SocketHandle s) {
    const linger l{1, 0};
    ::setsockopt(sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
}

void setNoDelay(SocketHandle s) {
    const BOOL one = TRUE;
    ::setsockopt(sock(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                 sizeof one);
}

void closeSocket(SocketHandle s) {
    if (s != noSocket) ::closesocket(sock(s));
}

}  // namespace korvel::testing
