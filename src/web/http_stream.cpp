#include <boost/asio/error.hpp>

#include "web/http_stream.hpp"

#include <algorithm>
#include <array>
#include <system_error>

namespace korvel {

HttpStream::HttpStream(Socket socket, std::chrono::milliseconds idle)
    : socket_(std::move(socket)), idle_(idle), receiveTimeout_(idle) {
    for (const Transfer t : {Transfer::receive, Transfer::send})
        if (const ErrorCode ec = setTimeout(t, idle))
            throw std::system_error(ec.value(), std::system_category(), "setsockopt");
}

std::size_t HttpStream::receiveInTime(boost::asio::mutable_buffer b, ErrorCode& ec) {
    std::chrono::milliseconds wait = idle_;
    if (deadline_) {
        const auto left = *deadline_ - Clock::now();
        if (left <= Clock::duration::zero()) {
            ec = boost::asio::error::timed_out;
            return 0;
        }
        // rounded up: a time-out of 0 would mean no time-out at all
        wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(left));
    }
    if (wait != receiveTimeout_) {
        ec = setTimeout(Transfer::receive, wait);
        if (ec) return 0;
        receiveTimeout_ = wait;
    }
    const std::size_t n = receive(b, ec);
    if (n > 0 && pendingLimit_) {
        deadline_ = Clock::now() + *pendingLimit_;
        pendingLimit_.reset();
    }
    return n;
}

void HttpStream::shutdownSendLingering(Clock::duration time, std::size_t bytes) {
    shutdownSend();
    limitFromNow(time);
    std::array<char, 4096> dropped;
    for (std::size_t got = 0; got <= bytes;) {
        ErrorCode ec;
        got += receiveInTime(boost::asio::buffer(dropped), ec);
        if (ec) return;  // the peer's end, the time, or a failure: the socket is closed
    }
}

}  // namespace korvel
