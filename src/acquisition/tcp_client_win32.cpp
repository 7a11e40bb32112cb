#include <winsock2.h>

#include <mstcpip.h>
#include <ws2tcpip.h>

#include <chrono>
#include <climits>
#include <memory>

#include "acquisition/tcp_client.hpp"
#include "core/text_utf.hpp"

namespace korvel {
namespace {

struct AddrInfoFree {
    void operator()(ADDRINFOW* a) const { FreeAddrInfoW(a); }
};

// The IPPROTO_TCP options of Windows 10 1703 and later that set the keep-alive times (in
// seconds) and the probe count; the MinGW headers do not name them.
constexpr int tcpKeepIdleOption = 3;
constexpr int tcpKeepCntOption = 16;
constexpr int tcpKeepIntvlOption = 17;

// Keep-alive with the probe times and count of tcp_client.hpp. SIO_KEEPALIVE_VALS sets the
// times on every version but leaves the count to the system (10); the socket options then set
// all three where the system takes them, so that a vanished link fails after 16 s rather than
// 30 s. An option that the system refuses leaves the socket as it was: with the times alone,
// or as a connection without keep-alive.
void switchOnKeepAlive(SOCKET s) {
    tcp_keepalive values{};
    values.onoff = 1;
    values.keepalivetime = static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(tcpKeepAliveIdle).count());
    values.keepaliveinterval = static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(tcpKeepAliveInterval).count());
    DWORD returned = 0;
    ::WSAIoctl(s, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
               nullptr);
    const auto setTcpOption = [s](int name, DWORD value) {
        ::setsockopt(s, IPPROTO_TCP, name, reinterpret_cast<const char*>(&value), sizeof value);
    };
    setTcpOption(tcpKeepIdleOption, static_cast<DWORD>(tcpKeepAliveIdle.count()));
    setTcpOption(tcpKeepIntvlOption, static_cast<DWORD>(tcpKeepAliveInterval.count()));
    setTcpOption(tcpKeepCntOption, static_cast<DWORD>(tcpKeepAliveProbes));
}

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
        if (::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) {
            switchOnKeepAlive(s);
            return TcpConnection(static_cast<TcpConnection::Handle>(s));
        }
        ::closesocket(s);
    }
    return {};
}

}  // namespace korvel
