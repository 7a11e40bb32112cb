#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <memory>

#include "acquisition/tcp_client.hpp"
#include "core/text_utf.hpp"

namespace korvel {
namespace {

struct AddrInfoFree {
    void operator()(ADDRINFOW* a) const { FreeAddrInfoW(a); }
};

}  // namespace

std::optional<std::size_t> TcpConnection::receive(char* into, std::size_t size) {
    const int len = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const int n = ::recv(static_cast<SOCKET>(h_), into, len, 0);
    if (n == SOCKET_ERROR) return std::nullopt;
    return static_cast<std::size_t>(n);
}

void TcpConnection::close() noexcept {
    if (h_ == noHandle) return;
    ::closesocket(static_cast<SOCKET>(h_));
    h_ = noHandle;
}

TcpConnection tcpConnect(const std::string& host, const std::string& port) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    ADDRINFOW* found = nullptr;
    const std::wstring wideHost = toWide(host);
    const std::wstring widePort = toWide(port);
    if (GetAddrInfoW(wideHost.c_str(), widePort.c_str(), &hints, &found) != 0) return {};
    const std::unique_ptr<ADDRINFOW, AddrInfoFree> list(found);

    for (const ADDRINFOW* a = found; a != nullptr; a = a->ai_next) {
        const SOCKET s = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0)
            return TcpConnection(static_cast<TcpConnection::Handle>(s));
        ::closesocket(s);
    }
    return {};
}

}  // namespace korvel
