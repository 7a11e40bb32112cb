// An accepted connection as the HTTP parser and serializer use it: blocking reads and writes
// in which each transfer waits at most the idle time-out for data to move. A peer that for
// that long neither sends nor takes any data gets timed_out, and its connection is dropped.
// Reads may also have a deadline, by which the part of a request now read must be in: past
// it a read gives timed_out as well. The deadline costs a clock reading per receive and no
// system call, except that in the last idle time-out before it each receive waits only
// until the deadline.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <system_error>

namespace korvel {

class HttpStream {
  public:
    using Socket = boost::asio::ip::tcp::socket;
    using ErrorCode = boost::system::error_code;

    // Takes the connected socket and sets its idle time-out; raises when the system refuses.
    HttpStream(Socket socket, std::chrono::milliseconds idle);

    using Clock = std::chrono::steady_clock;

    // Reads from now on must be done within `limit` of the next byte that arrives.
    void limitFromNextByte(Clock::duration limit) {
        deadline_.reset();
        pendingLimit_ = limit;
    }
    // Reads from now on must be done within `limit` of now.
    void limitFromNow(Clock::duration limit) {
        deadline_ = Clock::now() + limit;
        pendingLimit_.reset();
    }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, ErrorCode& ec) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::mutable_buffer b = *it;
            if (b.size() != 0) return receiveInTime(b, ec);
        }
        ec = {};
        return 0;
    }

    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers, ErrorCode& ec) {
        std::array<boost::asio::const_buffer, maxParts> parts;
        std::size_t count = 0;
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers) && count < maxParts; ++it) {
            const boost::asio::const_buffer b = *it;
            if (b.size() != 0) parts[count++] = b;
        }
        ec = {};
        return count == 0 ? 0 : send(parts.data(), count, ec);
    }

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers) {
        return orThrow([&](ErrorCode& ec) { return read_some(buffers, ec); });
    }

    template <class ConstBuffers>
    std::size_t write_some(const ConstBuffers& buffers) {
        return orThrow([&](ErrorCode& ec) { return write_some(buffers, ec); });
    }

    // The connected socket, for an answer that goes out beside the stream's own transfers.
    Socket& socket() { return socket_; }

    // Ends the sending direction: the peer reads the end of the stream after the answer.
    void shutdownSend() {
        ErrorCode ignored;
        socket_.shutdown(Socket::shutdown_send, ignored);
    }

    // Ends the sending direction, then reads and drops what the peer still sends until it
    // closes its side, `time` has passed or more than `bytes` have come, whichever is first.
    // A socket closed with bytes unread resets the connection, and the reset can throw away
    // the answer before the peer has read it; after the lingering the peer has read the answer
    // and its end, or has sent more than any client whose request was refused sends.
    void shutdownSendLingering(Clock::duration time, std::size_t bytes);

  private:
    // An answer is its header and its body; a few more parts cost nothing.
    static constexpr std::size_t maxParts = 16;

    template <class Transfer>
    static std::size_t orThrow(Transfer transfer) {
        ErrorCode ec;
        const std::size_t n = transfer(ec);
        if (ec) throw std::system_error(ec);
        return n;
    }

    // One receive into b that keeps the deadline: as receive, and timed_out at the deadline.
    std::size_t receiveInTime(boost::asio::mutable_buffer b, ErrorCode& ec);
    // One receive into b: the bytes received; asio's eof when the peer has closed, timed_out
    // after the receive time-out.
    std::size_t receive(boost::asio::mutable_buffer b, ErrorCode& ec);
    enum class Transfer { receive, send };
    // How long each receive or each send waits from now on; the system's error when it
    // refuses.
    ErrorCode setTimeout(Transfer transfer, std::chrono::milliseconds wait);
    // One send of the parts in order: the bytes sent, which may be fewer than all.
    std::size_t send(const boost::asio::const_buffer* parts, std::size_t count, ErrorCode& ec);

    Socket socket_;
    std::chrono::milliseconds idle_;
    std::chrono::milliseconds receiveTimeout_;  // as set on the socket
    std::optional<Clock::time_point> deadline_;
    std::optional<Clock::duration> pendingLimit_;  // starts the deadline at the next byte
};

}  // namespace korvel
