#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>

#include <boost/asio/error.hpp>

#include <cerrno>

#include "web/http_stream.hpp"

namespace korvel {
namespace {

boost::system::error_code lastError() {
    // With SO_RCVTIMEO and SO_SNDTIMEO a blocking transfer that waited its time gives EAGAIN.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return boost::asio::error::timed_out;
    return {errno, boost::system::system_category()};
}

}  // namespace

HttpStream::ErrorCode HttpStream::setTimeout(Transfer transfer, std::chrono::milliseconds wait) {
    const int option = transfer == Transfer::receive ? SO_RCVTIMEO : SO_SNDTIMEO;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(wait.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>(wait.count() % 1000 * 1000);
    if (::setsockopt(socket_.native_handle(), SOL_SOCKET, option, &tv, sizeof tv) != 0)
        return {errno, boost::system::system_category()};
    return {};
}

std::size_t HttpStream::receive(boost::asio::mutable_buffer b, ErrorCode& ec) {
    for (;;) {
        const ssize_t n = ::recv(socket_.native_handle(), b.data(), b.size(), 0);
        if (n > 0) {
            ec = {};
            return static_cast<std::size_t>(n);
        }
        if (n == 0) {
            ec = boost::asio::error::eof;
            return 0;
        }
        if (errno == EINTR) continue;
        ec = lastError();
        return 0;
    }
}

std::size_t HttpStream::send(const boost::asio::const_buffer* parts, std::size_t count,
                             ErrorCode& ec) {
    std::array<iovec, maxParts> iov{};
    for (std::size_t i = 0; i < count; ++i)
        iov[i] = {const_cast<void*>(parts[i].data()), parts[i].size()};
    msghdr msg{};
    msg.msg_iov = iov.data();
    msg.msg_iovlen = count;
    for (;;) {
        // MSG_NOSIGNAL: a peer that has gone gives EPIPE here, not a signal to the process
        const ssize_t n = ::sendmsg(socket_.native_handle(), &msg, MSG_NOSIGNAL);
        if (n >= 0) {
            ec = {};
            return static_cast<std::size_t>(n);
        }
        if (errno == EINTR) continue;
        ec = lastError();
        return 0;
    }
}

}  // namespace korvel
