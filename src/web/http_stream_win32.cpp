#include <winsock2.h>

#include <boost/asio/error.hpp>

#include <climits>

#include "web/http_stream.hpp"

namespace korvel {
namespace {

boost::system::error_code lastError() {
    const int e = WSAGetLastError();
    // With SO_RCVTIMEO and SO_SNDTIMEO a blocking transfer that waited its time gives
    // WSAETIMEDOUT; the connection is then dropped, as its state is no longer defined.
    if (e == WSAETIMEDOUT) return boost::asio::error::timed_out;
    return {e, boost::system::system_category()};
}

}  // namespace

HttpStream::ErrorCode HttpStream::setTimeout(Transfer transfer, std::chrono::milliseconds wait) {
    const int option = transfer == Transfer::receive ? SO_RCVTIMEO : SO_SNDTIMEO;
    const DWORD ms = static_cast<DWORD>(wait.count());
    if (::setsockopt(socket_.native_handle(), SOL_SOCKET, option,
                     reinterpret_cast<const char*>(&ms), sizeof ms) != 0)
        return {WSAGetLastError(), boost::system::system_category()};
    return {};
}

std::size_t HttpStream::receive(boost::asio::mutable_buffer b, ErrorCode& ec) {
    const int size = b.size() > INT_MAX ? INT_MAX : static_cast<int>(b.size());
    const int n = ::recv(socket_.native_handle(), static_cast<char*>(b.data()), size, 0);
    if (n > 0) {
        ec = {};
        return static_cast<std::size_t>(n);
    }
    ec = n == 0 ? boost::system::error_code(boost::asio::error::eof) : lastError();
    return 0;
}

std::size_t HttpStream::send(const boost::asio::const_buffer* parts, std::size_t count,
                             ErrorCode& ec) {
    std::array<WSABUF, maxParts> bufs{};
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = parts[i].size() > ULONG_MAX ? ULONG_MAX : parts[i].size();
        bufs[i] = {static_cast<ULONG>(size),
                   static_cast<CHAR*>(const_cast<void*>(parts[i].data()))};
    }
    DWORD sent = 0;
    if (::WSASend(socket_.native_handle(), bufs.data(), static_cast<DWORD>(count), &sent, 0,
                  nullptr, nullptr) != 0) {
        ec = lastError();
        return 0;
    }
    ec = {};
    return sent;
}

}  // namespace korvel
