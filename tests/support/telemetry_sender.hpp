// The tests' own telemetry computer: a TCP server on the loopback interface that accepts the
// acquisition thread's connections and sends them whatever bytes a test gives, in the pieces
// it gives, with pauses; it can close a connection, reset it, or keep it open and silent, and
// it records when connections were accepted and when the peer closed them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback_socket.hpp"

namespace korvel::testing {

class TelemetrySender {
  public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        Options(LoopbackFamily f = LoopbackFamily::v4, std::uint16_t p = 0) : family(f), port(p) {}
        LoopbackFamily family = LoopbackFamily::v4;
        std::uint16_t port = 0;  // 0: a free port
        // Every send call leaves at once in a segment of its own (TCP_NODELAY), as a serial
        // bridge that forwards each byte does.
        bool noDelay = false;
        // A numeric address to listen on instead of the family's loopback address: one inside
        // a network namespace that the test has made.
        std::string address;
    };

    // Starts listening at once; raises std::runtime_error when the port cannot be taken.
    TelemetrySender();
    explicit TelemetrySender(Options options);
    ~TelemetrySender();
    TelemetrySender(const TelemetrySender&) = delete;
    TelemetrySender& operator=(const TelemetrySender&) = delete;

    std::uint16_t port() const { return port_; }
    std::string host() const { return host_; }

    // Connections accepted so far; they are numbered 0, 1, ... in the order of acceptance.
    int connectionCount() const;
    // Waits until at least `count` connections have been accepted.
    bool waitForConnections(int count, std::chrono::milliseconds timeout) const;
    Clock::time_point acceptedAt(int index) const;

    // Whether the peer has closed (or reset) connection `index`, and when we noticed.
    std::optional<Clock::time_point> peerClosedAt(int index) const;
    bool waitForPeerClose(int index, std::chrono::milliseconds timeout) const;
    // Bytes the peer has sent us on connection `index`.
    std::size_t bytesReceived(int index) const;

    // Sends on connection `index` (-1: the newest); false when there is none or it fails.
    bool send(std::string_view bytes, int index = -1);
    // Sends each piece with its own send call, pausing `pause` before every piece but the first.
    bool sendPieces(const std::vector<std::string>& pieces, std::chrono::milliseconds pause,
                    int index = -1);
    // Sends `bytes` cut before each of the given offsets (ascending), pausing between pieces.
    bool sendSplit(std::string_view bytes, const std::vector<std::size_t>& cuts,
                   std::chrono::milliseconds pause, int index = -1);

    // Orderly close (FIN) of connection `index` (-1: the newest).
    void close(int index = -1);
    // Reset of connection `index` (RST: SO_LINGER 0, then close).
    void reset(int index = -1);
    // Orderly close of every open connection.
    void closeAll();
    // Stops accepting: later connection attempts are refused.
    void stopListening();

  private:
    struct Connection {
        SocketHandle s = noSocket;
        Clock::time_point acceptedAt;
        std::optional<Clock::time_point> peerClosedAt;
        std::size_t received = 0;
        bool closedByUs = false;
    };

    int resolveIndex(int index) const;  // under m_
    // Ends connection `index` once, as close and reset do: `before` on its socket, then close.
    void closeConnection(int index, void (*before)(SocketHandle));
    SocketHandle openHandle(int index) const;
    void serve();

    std::string host_;
    bool noDelay_;
    SocketHandle listener_ = noSocket;
    std::uint16_t port_ = 0;
    mutable std::mutex m_;
    std::vector<Connection> conns_;
    bool listening_ = true;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Polls `pred` every few milliseconds until it holds or the timeout has passed.
template <class Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace korvel::testing
