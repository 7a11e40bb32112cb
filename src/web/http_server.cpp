// The HTTP/1.1 server: a listening socket on the configured port and one thread per accepted
// connection, which reads its requests and writes their answers one after the other with
// blocking transfers. The 5-s idle time-out of the connection's stream closes a silent
// connection and ends its thread, and so do the deadlines of a request that comes too slowly:
// its header must be in 10 s after its first byte, its body 10 s after the header. A peer
// address holds at most 64 connections and the server 1024; a connection over a cap is closed
// at once. This is the one translation unit that compiles Boost.Beast.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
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

constexpr auto idleTimeout = std::chrono::seconds(5);
constexpr auto headerTime = std::chrono::seconds(10);
constexpr auto bodyTime = std::chrono::seconds(10);
constexpr std::uint32_t headerLimit = 8 * 1024;
constexpr std::uint64_t bodyLimit = 64 * 1024;
// The most that a connection's read buffer holds: a whole header, or a chunk-size line with
// its extensions, or a trailer, must fit in it, else the request is refused. The body goes
// on into the request's own string, up to its limit.
constexpr std::size_t readBufferLimit = headerLimit + 4 * 1024;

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

// A request is framed one way only: by its Content-Length, or by the one transfer coding
// "chunked" in one Transfer-Encoding field. Any other coding, or a list of them, could let a
// body be taken for the next request, so such a request is refused.
bool hasOneFraming(const http::request_parser<http::string_body>& parser) {
    const auto& fields = parser.get().base();
    const auto [first, end] = fields.equal_range(http::field::transfer_encoding);
    if (first == end) return true;
    if (std::next(first) != end || fields.count(http::field::content_length) != 0) return false;
    const std::string_view value =
        trimmed(std::string_view(first->value().data(), first->value().size()), isSpaceOrTab);
    return equalsIgnoringAsciiCase(value, "chunked");
}

// One connection's session: request after request until the peer closes, the idle time-out
// strikes, or an answer ends the connection.
class Connection {
  public:
    Connection(HttpStream stream, std::shared_ptr<const RouteContext> ctx, std::string peer)
        : stream_(std::move(stream)), ctx_(std::move(ctx)), peer_(std::move(peer)) {}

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
        if (buffer_.size() == 0) {
            stream_.limitFromNextByte(headerTime);
        } else {
            stream_.limitFromNow(headerTime);
        }
        beast::error_code ec;
        http::read_header(stream_, buffer_, parser, ec);
        if (ec == http::error::end_of_stream) {
            stream_.shutdownSend();
            return false;
        }
        if (ec) return endAfterReadFailure(ec);
        if (!hasOneFraming(parser)) return answerError(http::status::bad_request);
        if (!parser.is_done()) {
            stream_.limitFromNow(bodyTime);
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

        // content keeps the bytes that the body points into until the answer is written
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

    // The facility's own answer to a request it cannot serve; the connection ends after it.
    bool answerError(http::status status) {
        Response res;
        res.result(status);
        res.version(11);
        res.set(http::field::content_type, "text/plain; charset=UTF-8");
        const beast::string_view reason = http::obsolete_reason(status);
        res.body() = Response::body_type::value_type(reason.data(), reason.size());
        res.prepare_payload();
        res.keep_alive(false);
        write(res);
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

    HttpStream stream_;
    beast::flat_buffer buffer_{readBufferLimit};
    std::shared_ptr<const RouteContext> ctx_;
    std::string peer_;
};

// An accepted connection on its way to its thread, which owns it from then on.
struct Accepted {
    tcp::socket socket;
    std::string peer;
    ConnectionCount::Slot slot;  // given back when the connection's thread is done
};

void serveConnection(Accepted& accepted, std::shared_ptr<const RouteContext> ctx) {
    try {
        Connection connection(HttpStream(std::move(accepted.socket), idleTimeout), std::move(ctx),
                              std::move(accepted.peer));
        connection.run();
    } catch (...) {
        // a failure on one connection ends that connection alone
    }
}

bool isResourceShortage(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory;
}

}  // namespace

void serveHttp(std::int32_t port, std::shared_ptr<const RouteContext> ctx, ConnectionCaps caps) {
    if (port < 1 || port > 65535) throw ServerIoError("HTTP port " + std::to_string(port));
    asio::io_context io(1);
    tcp::acceptor acceptor(io);
    const tcp::endpoint endpoint(asio::ip::address_v4::any(), static_cast<unsigned short>(port));
    beast::error_code ec;
    auto fail = [&](const char* what) {
        throw ServerIoError(std::string(what) + " port " + std::to_string(port) + ": " +
                            ec.message());
    };
    if (acceptor.open(endpoint.protocol(), ec)) fail("open");
    if (listenReusesAddress && acceptor.set_option(tcp::acceptor::reuse_address(true), ec))
        fail("set up");
    if (acceptor.bind(endpoint, ec)) fail("bind");
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec)) fail("listen on");

    ConnectionCount open(caps);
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
        std::optional<ConnectionCount::Slot> slot = open.admit(peerText);
        if (!slot) continue;  // over a cap: the socket is closed here
        try {
            auto accepted = std::make_shared<Accepted>(
                Accepted{std::move(socket), std::move(peerText), std::move(*slot)});
            startSmallStackThread(connectionStackReserve,
                                  [accepted, ctx] { serveConnection(*accepted, ctx); });
        } catch (const std::exception&) {
            // no memory for this connection: it is closed
        }
        // with no thread for it the connection is closed here, and its slot given back
    }
}

}  // namespace korvel
