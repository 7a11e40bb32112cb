// The HTTP/1.1 server: a listening socket on the configured port and one thread per accepted
// connection, which reads its requests and writes their answers one after the other with
// blocking transfers. The idle time-out of the connection's stream (5 s) closes a silent
// connection and ends its thread, and so do the deadlines of a request that comes too slowly
// (its header 10 s after its first byte, its body 10 s after the header). A few
// empty lines before a request line are dropped, and an HTTP/1.1 client that expects
// "100 Continue" gets it before its body is read. An error answer (a request malformed, too
// large or failed) ends its connection with a lingering close: the sending side is shut
// down, and what the client still sends is read and dropped, for at most 2 s and 256 KiB,
// so that the client reads its answer instead of a reset. A peer address holds at most 64
// connections and the server 1024, and the local computer 16 more. When a new connection
// would pass a cap, the accepting thread first shuts down the connection that has waited
// longest for a request (of the same address, or of any for the total), whose thread then
// ends. A connection whose request has come is busy, though its thread has not read it yet:
// the accepting thread asks each candidate's socket, with one non-blocking call, whether bytes
// wait in its receive buffer, and passes over one that has them; and a new connection's thread
// asks its socket once before its first receive, and takes a request that came before it as
// busy from the start. Only when no candidate is left is the new connection refused: a 503
// answer goes out where one non-blocking send takes it, and what the client has sent by then
// is read and dropped before the close; so is a connection for which no thread can be
// started. This is the one translation unit that compiles Boost.Beast.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/read_size.hpp>
#include <boost/beast/http.hpp>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

#include <array>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/ascii.hpp"
#include "core/threads.hpp"
#include "web/connection_caps.hpp"
#include "web/http_routes.hpp"
#include "web/http_server.hpp"
#include "web/http_stream.hpp"

namespace korvel {
namespace {

// The listening socket may reuse a port whose earlier connections are still in their closing
// wait. Windows' SO_REUSEADDR would also let it take a port that another program listens on,
// so there it stays off.
#ifdef _WIN32
constexpr bool listenReusesAddress = false;
#else
constexpr bool listenReusesAddress = true;
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// The header from the request line to the empty line that ends it.
constexpr std::uint32_t headerLimit = 8 * 1024;
constexpr std::uint64_t bodyLimit = 64 * 1024;
// The most that a connection's read buffer holds: a whole header, or a chunk-size line with
// its extensions, or a trailer, must fit in it, else the request is refused. The body goes
// on into the request's own string, up to its limit.
constexpr std::size_t readBufferLimit = headerLimit + 4 * 1024;
// A client may send an empty line after a body, before its next request; a few such lines
// before a request line are dropped. More are left to the parser, which refuses them as any
// other line that is no request line, and the header's deadline runs from the first of them.
constexpr int skippedEmptyLines = 4;
// After an error answer the connection lingers before it closes: it reads and drops what the
// client still sends, so that the client reads its answer instead of a reset. 256 KiB holds
// the rest of any header a browser sends, or of a body a few times over its limit; a client
// that sends more is cut off at once (256 KiB come in some 20 ms over a 100-Mbit/s network).
// 2 s lets a client that is still sending its request finish it and read the answer, while
// its thread is held less than the idle time-out.
constexpr auto lingerTime = std::chrono::seconds(2);
constexpr std::size_t lingerBytes = 256 * 1024;

// The peer's address as the routes see it: IPv4 dotted decimal, also when the connection
// came in as an IPv4-mapped IPv6 address.
std::string peerAddressText(const asio::ip::address& a) {
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
    return a.to_string();
}

beast::string_view bsv(std::string_view s) {
    return {s.data(), s.size()};
}

bool isHttpParseError(const beast::error_code& ec) {
    return ec.category() == make_error_code(http::error::bad_target).category();
}

// The field value without the spaces and tabs around it.
std::string_view trimmedValue(beast::string_view value) {
    return trimmed(std::string_view(value.data(), value.size()), isSpaceOrTab);
}

// A request is framed one way only: by its Content-Length, or by the one transfer coding
// "chunked" in one Transfer-Encoding field. Any other coding, or a list of them, could let a
// body be taken for the next request, so such a request is refused.
bool hasOneFraming(const http::request_parser<http::string_body>& parser) {
    const auto& fields = parser.get().base();
    const auto [first, end] = fields.equal_range(http::field::transfer_encoding);
    if (first == end) return true;
    if (std::next(first) != end || fields.count(http::field::content_length) != 0) return false;
    return equalsIgnoringAsciiCase(trimmedValue(first->value()), "chunked");
}

// An HTTP/1.1 client that sends "Expect: 100-continue" waits for an interim answer before it
// sends the body (or a second or so, then sends it anyway). HTTP/1.0 knows no such answer.
bool expectsContinue(const http::request_parser<http::string_body>& parser) {
    const auto& req = parser.get();
    return req.version() == 11 &&
           equalsIgnoringAsciiCase(trimmedValue(req[http::field::expect]), "100-continue");
}

// True when bytes from the peer wait unread in the socket's receive buffer: a request that
// the connection's thread has still to read. One query that neither waits nor changes the
// socket's mode; a socket that cannot be asked counts as having none.
bool hasUnreadBytes(ConnectionCount::SocketHandle socket) {
#ifdef _WIN32
    u_long pending = 0;
    return ::ioctlsocket(static_cast<SOCKET>(socket), FIONREAD, &pending) == 0 && pending > 0;
#else
    int pending = 0;
    return ::ioctl(static_cast<int>(socket), FIONREAD, &pending) == 0 && pending > 0;
#endif
}

// One connection's session: request after request until the peer closes, the idle time-out
// strikes, or an answer ends the connection.
class Connection {
  public:
    Connection(HttpStream& stream, ConnectionCount::SocketHandle socket,
               std::shared_ptr<const RouteContext> ctx, std::string peer,
               ConnectionCount::Slot& slot, ServerTimeouts timeouts)
        : stream_(stream),
          socket_(socket),
          ctx_(std::move(ctx)),
          peer_(std::move(peer)),
          slot_(slot),
          timeouts_(timeouts) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void run() {
        while (serveOne()) {
        }
    }

  private:
    using Request = http::request<http::string_body>;
    using Response = http::response<http::span_body<const char>>;

    // Reads one request and writes its answer; false when the connection is done.
    bool serveOne() {
        http::request_parser<http::string_body> parser;
        parser.header_limit(headerLimit);
        parser.body_limit(bodyLimit);
        // The header's time runs from its first byte, which may have come with the last request.
        beast::error_code ec;
        if (buffer_.size() == 0) {
            stream_.limitFromNextByte(timeouts_.header);
            if (!awaitFirstByte(ec)) return false;
        } else {
            stream_.limitFromNow(timeouts_.header);
        }
        if (!skipEmptyLines(ec)) {
            if (ec == asio::error::eof) stream_.shutdownSend();
            return false;
        }
        const std::size_t headerSize = http::read_header(stream_, buffer_, parser, ec);
        if (ec == http::error::end_of_stream) {
            stream_.shutdownSend();
            return false;
        }
        if (ec) return endAfterReadFailure(ec);
        // The parser measures its limit over the request line and over the fields apart when
        // the request line came in a receive of its own, as it does in a connection's first
        // request; the limit holds for the whole header, wherever the request stands.
        if (headerSize > headerLimit)
            return answerError(http::status::request_header_fields_too_large);
        if (!hasOneFraming(parser)) return answerError(http::status::bad_request);
        if (!parser.is_done()) {
            // the body's time runs from here, while the client reads the interim answer; a
            // client that has sent some of its body already waits for nothing
            stream_.limitFromNow(timeouts_.body);
            if (expectsContinue(parser) && buffer_.size() == 0 && !writeContinue()) return false;
            http::read(stream_, buffer_, parser, ec);
            if (ec) return endAfterReadFailure(ec);
        }
        const Request& req = parser.get();
        NameValueList headers;
        for (const auto& field : req.base())
            headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        auto view = makeRequestView(std::string_view(req.target().data(), req.target().size()),
                                    std::move(headers), peer_);
        if (!view) return answerError(http::status::bad_request);

        std::optional<HTMLContent> content;
        try {
            content = routeRequest(*ctx_, *view);
        } catch (const std::exception&) {
            // building this answer failed; the server goes on with other requests
        }
        if (!content) return answerError(http::status::internal_server_error);

        // content keeps the bytes that the body points into, and what waits for the answer,
        // until the answer is written or has failed
        const std::string_view body = toMessage(*content);
        Response res;
        res.result(answerStatus);
        res.version(req.version());
        res.set(http::field::content_type, bsv(toContentType(content->kind)));
        res.content_length(body.size());
        if (req.method() != http::verb::head)
            res.body() = Response::body_type::value_type(body.data(), body.size());
        res.keep_alive(req.keep_alive());
        return write(res);
    }

    // Drops the empty lines before a request line, at most skippedEmptyLines of them; false
    // when the connection ended first (ec: asio's eof when the client closed it).
    bool skipEmptyLines(beast::error_code& ec) {
        for (int lines = 0; lines < skippedEmptyLines;) {
            const auto* bytes = static_cast<const char*>(buffer_.data().data());
            const std::size_t size = buffer_.size();
            const std::size_t eol = size >= 1 && bytes[0] == '\n'                       ? 1
                                    : size >= 2 && bytes[0] == '\r' && bytes[1] == '\n' ? 2
                                                                                        : 0;
            if (eol != 0) {
                buffer_.consume(eol);
                ++lines;
                continue;
            }
            if (size >= 2 || (size == 1 && bytes[0] != '\r')) break;  // a request line begins
            // nothing yet, or a lone CR: the next bytes tell
            const std::size_t got =
                stream_.read_some(buffer_.prepare(beast::read_size(buffer_, 1536)), ec);
            if (ec) return false;
            buffer_.commit(got);
        }
        return true;
    }

    // "100 Continue" to a client that waits for it before it sends the body.
    bool writeContinue() {
        http::response<http::empty_body> interim(http::status::continue_, 11);
        beast::error_code ec;
        http::write(stream_, interim, ec);
        return !ec;
    }

    // Waits, as a connection that the server may close to make room, for the next request's
    // first bytes, and reads them into the buffer with the receive that reading the header
    // would make; false when the connection ends: closed to make room, by the peer, or silent.
    bool awaitFirstByte(beast::error_code& ec) {
        if (!started_) {
            // A new connection waits from its admission, and its request may have come before
            // its thread began: then it is marked busy before the receive takes the bytes, so
            // that no admission can close it in between (one that comes before the mark finds
            // the bytes as well, and passes it over). Else it goes on waiting as from its
            // admission, however late its thread began. One query per connection.
            started_ = true;
            if (hasUnreadBytes(socket_) && !slot_.markBusy()) return false;
        } else if (!slot_.markWaiting()) {
            return false;
        }
        const std::size_t n =
            stream_.read_some(buffer_.prepare(beast::read_size(buffer_, 65536)), ec);
        buffer_.commit(n);
        if (!slot_.markBusy()) return false;
        if (ec == asio::error::eof) stream_.shutdownSend();
        return !ec;
    }

    // A request that cannot be read: refused with an error answer when it is malformed or too
    // large; else (timed out, past its deadline, reset or cut short) the connection is dropped.
    bool endAfterReadFailure(const beast::error_code& ec) {
        if (ec == http::error::header_limit)
            return answerError(http::status::request_header_fields_too_large);
        if (ec == http::error::body_limit) return answerError(http::status::payload_too_large);
        if (isHttpParseError(ec) && ec != http::error::partial_message &&
            ec != http::error::end_of_stream)
            return answerError(http::status::bad_request);
        return false;
    }

    // The facility's own answer to a request it cannot serve; the connection lingers after it,
    // then ends.
    bool answerError(http::status status) {
        Response res;
        res.result(status);
        res.version(11);
        res.set(http::field::content_type, "text/plain; charset=UTF-8");
        const beast::string_view reason = http::obsolete_reason(status);
        res.body() = Response::body_type::value_type(reason.data(), reason.size());
        res.prepare_payload();
        res.keep_alive(false);
        beast::error_code ec;
        http::write(stream_, res, ec);
        if (!ec) stream_.shutdownSendLingering(lingerTime, lingerBytes);
        return false;
    }

    // Writes an answer; true when the connection goes on with the next request.
    bool write(Response& res) {
        beast::error_code ec;
        http::write(stream_, res, ec);
        if (ec) return false;
        if (res.need_eof()) {
            stream_.shutdownSend();
            return false;
        }
        return true;
    }

    HttpStream& stream_;
    const ConnectionCount::SocketHandle socket_;
    bool started_ = false;  // the first request has been waited for
    beast::flat_buffer buffer_{readBufferLimit};
    std::shared_ptr<const RouteContext> ctx_;
    std::string peer_;
    ConnectionCount::Slot& slot_;
    const ServerTimeouts timeouts_;
};

// An accepted connection on its way to its thread, which owns it from then on. The slot is
// declared last so that it is given back first: its socket, which later admissions may ask
// and shut down while the slot lives, closes only after that.
struct Accepted {
    HttpStream stream;
    ConnectionCount::SocketHandle socket;
    std::string peer;
    ConnectionCount::Slot slot;
};

void serveConnection(Accepted& accepted, std::shared_ptr<const RouteContext> ctx,
                     ServerTimeouts timeouts) {
    try {
        Connection connection(accepted.stream, accepted.socket, std::move(ctx),
                              std::move(accepted.peer), accepted.slot, timeouts);
        connection.run();
    } catch (...) {
        // a failure on one connection ends that connection alone
    }
}

// Wakes the connection thread blocked on a socket and ends the stream to its peer; the thread
// closes the socket itself.
void shutdownSocket(ConnectionCount::SocketHandle socket) {
    ::shutdown(static_cast<tcp::socket::native_handle_type>(socket),
               static_cast<int>(asio::socket_base::shutdown_both));
}

// The answer to a connection that no waiting one can make room for: a fresh socket's send
// buffer takes it at once.
constexpr std::string_view refusal =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=UTF-8\r\n"
    "Retry-After: 1\r\nConnection: close\r\nContent-Length: 45\r\n\r\n"
    "Too many connections; try again in a second.\n";
static_assert(refusal.size() - refusal.find("\r\n\r\n") - 4 == 45);
// At most this much of a refused connection's request is read and dropped before the answer:
// a whole header and then some.
constexpr std::size_t refusalDrainBytes = 4 * headerLimit;

// Sends the refusal with one send that does not wait, if the socket takes it, ends the
// sending direction, reads and drops what the client has already sent, without waiting, and
// closes. A socket closed with bytes unread would reset the connection, and the reset could
// throw away the answer before the client reads it; bytes that come only after the close
// still reset it.
void refuse(tcp::socket& socket) {
    beast::error_code ec;
    if (!socket.non_blocking(true, ec)) {
        socket.write_some(asio::buffer(refusal.data(), refusal.size()), ec);
        socket.shutdown(tcp::socket::shutdown_send, ec);
        std::array<char, 4096> scratch;
        ec = {};
        for (std::size_t dropped = 0; dropped < refusalDrainBytes && !ec;)
            dropped += socket.read_some(asio::buffer(scratch), ec);
    }
    socket.close(ec);
}

bool isResourceShortage(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory;
}

}  // namespace

void serveHttp(std::int32_t port, std::shared_ptr<const RouteContext> ctx, ConnectionCaps caps,
               ServerTimeouts timeouts) {
    if (port < 1 || port > 65535)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                "HTTP port " + std::to_string(port));
    asio::io_context io(1);
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<unsigned short>(port));
    beast::error_code ec;
    auto fail = [&](const char* what) {
        throw std::system_error(ec, std::string(what) + " port " + std::to_string(port));
    };
    if (acceptor.open(endpoint.protocol(), ec)) fail("open");
    if (listenReusesAddress && acceptor.set_option(tcp::acceptor::reuse_address(true), ec))
        fail("set up");
    if (acceptor.bind(endpoint, ec)) fail("bind");
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec)) fail("listen on");

    ConnectionCount open(caps, shutdownSocket, hasUnreadBytes);
    for (;;) {
        tcp::socket socket(io);
        tcp::endpoint peer;
        if (acceptor.accept(socket, peer, ec)) {
            // a connection that went away before it was taken, or no descriptors left for
            // the moment: the server goes on accepting
            if (isResourceShortage(ec)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            } else if (ec != asio::error::connection_aborted &&
                       ec != asio::error::connection_reset) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            continue;
        }
        std::string peerText = peerAddressText(peer.address());
        const auto handle = static_cast<ConnectionCount::SocketHandle>(socket.native_handle());
        std::optional<ConnectionCount::Slot> slot = open.admit(peerText, handle);
        if (!slot) {
            refuse(socket);  // over a cap with no connection waiting
            continue;
        }
        std::shared_ptr<Accepted> accepted;
        try {
            // A stream whose time-outs cannot be set closes its socket before the slot is given
            // back, but only this thread admits, and it gives the slot back before it admits
            // again.
            accepted =
                std::make_shared<Accepted>(Accepted{HttpStream(std::move(socket), timeouts.idle),
                                                    handle, std::move(peerText), std::move(*slot)});
            if (startSmallStackThread(connectionStackReserve, [accepted, ctx, timeouts] {
                    serveConnection(*accepted, ctx, timeouts);
                }))
                continue;
        } catch (const std::exception&) {
            // no memory for this connection, or a socket that refuses its time-outs: it is
            // closed
        }
        // A connection that gets no thread (the address space or the system's threads used up)
        // is refused as at a cap; then its slot is given back.
        if (accepted) refuse(accepted->stream.socket());
    }
}

}  // namespace korvel
