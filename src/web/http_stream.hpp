// An accepted connection as the HTTP parser and serializer use it: blocking reads and writes
// in which each transfer waits at most the idle time-out for data to move. A peer that for
// that long neither sends nor takes any data gets timed_out, and its connection is dropped.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <array>
#include <chrono>
#include <cstddef>

namespace korvel {

class HttpStream {
  public:
    using Socket = boost::asio::ip::tcp::socket;
    using ErrorCode = boost::system::error_code;

    // Takes the connected socket and sets its idle time-out; raises when the system refuses.
    HttpStream(Socket socket, std::chrono::milliseconds idle);

    template <class MutableBuffers>
    std::size_t read_some(const MutableBuffers& buffers, ErrorCode& ec) {
        for (auto it = boost::asio::buffer_sequence_begin(buffers);
             it != boost::asio::buffer_sequence_end(buffers); ++it) {
            const boost::asio::mutable_buffer b = *it;
            if (b.size() != 0) return receive(b, ec);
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

    // Ends the sending direction: the peer reads the end of the stream after the answer.
    void shutdownSend() {
        ErrorCode ignored;
        socket_.shutdown(Socket::shutdown_send, ignored);
    }

  private:
    // An answer is its header and its body; a few more parts cost nothing.
    static constexpr std::size_t maxParts = 16;

    template <class Transfer>
    static std::size_t orThrow(Transfer transfer) {
        ErrorCode ec;
        const std::size_t n = transfer(ec);
        if (ec) throw boost::system::system_error(ec);
        return n;
    }

    // One receive into b: the bytes received; asio's eof when the peer has closed, timed_out
    // after the idle time-out.
    std::size_t receive(boost::asio::mutable_buffer b, ErrorCode& ec);
    // One send of the parts in order: the bytes sent, which may be fewer than all.
    std::size_t send(const boost::asio::const_buffer* parts, std::size_t count, ErrorCode& ec);

    Socket socket_;
};

}  // namespace korvel
