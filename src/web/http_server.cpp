// The HTTP/1.1 server: a listening socket on the configured port and one thread per accepted
// connection. Each connection thread runs its own I/O context, so that the 5-s idle time-out
// of the stream closes a silent connection and ends its thread. This is the one translation
// unit that compiles Boost.Beast.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "http_listen.hpp"
#include "http_routes.hpp"
#include "http_server.hpp"

namespace korvel {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto idleTimeout = std::chrono::seconds(5);
constexpr std::uint32_t headerLimit = 8 * 1024;
constexpr std::uint64_t bodyLimit = 64 * 1024;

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

class Connection {
  public:
    Connection(tcp::socket socket, std::shared_ptr<const RouteContext> ctx, std::string peer)
        : stream_(std::move(socket)), ctx_(std::move(ctx)), peer_(std::move(peer)) {}

    void start() { readRequest(); }

  private:
    using Response = http::response<http::span_body<const char>>;

    void readRequest() {
        parser_.emplace();
        parser_->header_limit(headerLimit);
        parser_->body_limit(bodyLimit);
        stream_.expires_after(idleTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [this](beast::error_code ec, std::size_t) { onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (ec == http::error::end_of_stream) return shutDown();
        if (ec) {
            if (ec == http::error::header_limit)
                return answerError(http::status::request_header_fields_too_large);
            if (ec == http::error::body_limit) return answerError(http::status::payload_too_large);
            if (isHttpParseError(ec) && ec != http::error::partial_message)
                return answerError(http::status::bad_request);
            return;  // timed out, reset or cut short: the stream is dropped
        }
        const auto& req = parser_->get();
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
        answer(*content, req.version(), req.keep_alive(), req.method() == http::verb::head);
    }

    void answer(const HTMLContent& content, unsigned version, bool keepAlive, bool head) {
        held_ = content.bytes;
        const std::string_view body = toMessage(content);
        res_.emplace();
        res_->result(answerStatus);
        res_->version(version);
        res_->set(http::field::content_type, bsv(toContentType(content.kind)));
        res_->content_length(body.size());
        if (!head) res_->body() = Response::body_type::value_type(body.data(), body.size());
        res_->keep_alive(keepAlive);
        write();
    }

    // The facility's own answer to a request it cannot serve; the connection ends after it.
    void answerError(http::status status) {
        held_.reset();
        res_.emplace();
        res_->result(status);
        res_->version(11);
        res_->set(http::field::content_type, "text/plain; charset=UTF-8");
        const beast::string_view reason = http::obsolete_reason(status);
        res_->body() = Response::body_type::value_type(reason.data(), reason.size());
        res_->prepare_payload();
        res_->keep_alive(false);
        write();
    }

    void write() {
        stream_.expires_after(idleTimeout);
        http::async_write(stream_, *res_, [this](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (res_->need_eof()) return shutDown();
            readRequest();
        });
    }

    void shutDown() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<Response> res_;
    std::shared_ptr<const std::string> held_;  // the bytes that res_ points into
    std::shared_ptr<const RouteContext> ctx_;
    std::string peer_;
};

// An accepted connection with the I/O context that its socket belongs to; the socket goes
// before its context.
struct AcceptedConnection {
    std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
    tcp::socket socket{*io};
};

void serveConnection(std::unique_ptr<AcceptedConnection> accepted,
                     std::shared_ptr<const RouteContext> ctx) {
    try {
        beast::error_code ec;
        const auto peer = accepted->socket.remote_endpoint(ec);
        if (ec) return;
        Connection connection(std::move(accepted->socket), std::move(ctx),
                              peerAddressText(peer.address()));
        connection.start();
        accepted->io->run();
    } catch (...) {
        // a failure on one connection ends that connection alone
    }
}

bool isResourceShortage(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
           ec == asio::error::no_memory;
}

}  // namespace

void serveHttp(std::int32_t port, std::shared_ptr<const RouteContext> ctx) {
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
    if (listenReusesAddress() && acceptor.set_option(tcp::acceptor::reuse_address(true), ec))
        fail("set up");
    if (acceptor.bind(endpoint, ec)) fail("bind");
    if (acceptor.listen(asio::socket_base::max_listen_connections, ec)) fail("listen on");

    for (;;) {
        std::unique_ptr<AcceptedConnection> accepted;
        try {
            accepted = std::make_unique<AcceptedConnection>();
        } catch (const std::exception&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        if (acceptor.accept(accepted->socket, ec)) {
            // a connection that went away before it was taken, or no descriptors left for
            // the moment: the server goes on accepting
            if (isResourceShortage(ec)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        try {
            std::thread(serveConnection, std::move(accepted), ctx).detach();
        } catch (const std::exception&) {
            // no thread for this connection: it is closed
        }
    }
}

}  // namespace korvel
