// A thin TCP client over the platform's sockets: resolve a name, connect to the first address
// that answers, receive what is there, close. It never sends and sets no time-outs; TCP
// keep-alive ends a connection whose peer has vanished without a word.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace korvel {

// TCP keep-alive on every connection: the first probe after this much silence, the next ones
// this far apart, and the connection fails after this many unanswered probes, 16 s after the
// peer vanished (Windows before 10 1703 fixes the count itself, at 10: 30 s there). A live
// peer answers the probes however long it stays silent itself.
inline constexpr std::chrono::seconds tcpKeepAliveIdle{10};
inline constexpr std::chrono::seconds tcpKeepAliveInterval{2};
inline constexpr int tcpKeepAliveProbes = 3;

class TcpConnection {
  public:
    using Handle = std::uintptr_t;  // a POSIX descriptor or a Winsock SOCKET
    static constexpr Handle noHandle = ~Handle{0};

    TcpConnection() = default;
    explicit TcpConnection(Handle h) : h_(h) {}
    TcpConnection(TcpConnection&& other) noexcept : h_(std::exchange(other.h_, noHandle)) {}
    TcpConnection& operator=(TcpConnection&& other) noexcept;
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;
    ~TcpConnection() { close(); }

    bool isOpen() const { return h_ != noHandle; }
    Handle handle() const { return h_; }

    // Waits, without limit, until bytes or the end of the stream arrive: the number of bytes
    // received (at most `size`), 0 at the end of the stream, nothing when the receive fails.
    std::optional<std::size_t> receive(char* into, std::size_t size);

    void close() noexcept;

  private:
    Handle h_ = noHandle;
};

// Resolves `host` with the decimal `port` for a TCP stream of any address family configured
// on this computer (AI_ADDRCONFIG), and tries the addresses in the resolver's order, each with
// a new socket; a socket that fails to connect is closed before the next address. The
// connection of the first address that connects, with keep-alive switched on, or an unopened
// one when the name does not resolve or no address connects. `host` is UTF-8.
TcpConnection tcpConnect(const std::string& host, const std::string& port);

}  // namespace korvel
