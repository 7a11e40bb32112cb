#include "test_http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <stdexcept>

namespace korvel::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

std::string HttpAnswer::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (headerNameEquals(n, name)) return v;
    return {};
}

struct TestConnection::Impl {
    asio::io_context io;
    tcp::socket socket{io};
    beast::flat_buffer buffer;
    bool ended = false;  // a read saw the end of the stream or a reset
    bool reset = false;  // the connection ended with a reset

    void noteEnd(const beast::error_code& ec) {
        if (ec == asio::error::eof || ec == http::error::end_of_stream ||
            ec == http::error::partial_message || ec == asio::error::connection_reset)
            ended = true;
        if (ec == asio::error::connection_reset) reset = true;
    }

    // Runs the started operation until `done` or the time is up; on time-out the operation
    // is cancelled (the socket closed too when `closeOnTimeout`) and finishes with an error.
    void runFor(std::chrono::milliseconds timeout, const bool& done, bool closeOnTimeout) {
        io.restart();
        io.run_for(timeout);
        if (!done) {
            beast::error_code ignored;
            if (closeOnTimeout) {
                socket.close(ignored);
            } else {
                socket.cancel(ignored);
            }
            io.restart();
            io.run();
        }
    }
};

TestConnection::TestConnection(std::uint16_t port, const std::string& fromAddress,
                               int receiveBuffer)
    : impl_(std::make_unique<Impl>()) {
    impl_->socket.open(tcp::v4());
    // set before the connection is made, so that the window offered to the server stays small
    if (receiveBuffer != 0)
        impl_->socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
    impl_->socket.bind({asio::ip::make_address(fromAddress), 0});
    impl_->socket.connect({asio::ip::make_address("127.0.0.1"), port});
}

TestConnection::~TestConnection() = default;

bool TestConnection::sendRaw(std::string_view bytes, std::chrono::milliseconds timeout) {
    beast::error_code result;
    bool done = false;
    asio::async_write(impl_->socket, asio::buffer(bytes.data(), bytes.size()),
                      [&](beast::error_code ec, std::size_t) {
                          result = ec;
                          done = true;
                      });
    impl_->runFor(timeout, done, false);
    return done && !result;
}

bool TestConnection::send(std::string_view method, std::string_view target,
                          const NameValueList& headers, unsigned version, std::string_view body) {
    std::string req;
    req.append(method).append(" ").append(target).append(version == 10 ? " HTTP/1.0\r\n"
                                                                       : " HTTP/1.1\r\n");
    req.append("Host: 127.0.0.1\r\n");
    for (const auto& [n, v] : headers) req.append(n).append(": ").append(v).append("\r\n");
    if (!body.empty()) req.append("Content-Length: ").append(std::to_string(body.size()) + "\r\n");
    req.append("\r\n").append(body);
    return sendRaw(req);
}

std::optional<HttpAnswer> TestConnection::receive(bool toHead, std::chrono::milliseconds timeout) {
    http::response_parser<http::string_body> parser;
    parser.skip(toHead);
    parser.body_limit(16 * 1024 * 1024);
    beast::error_code result;
    bool done = false;
    http::async_read(impl_->socket, impl_->buffer, parser, [&](beast::error_code ec, std::size_t) {
        result = ec;
        done = true;
    });
    impl_->runFor(timeout, done, true);
    impl_->noteEnd(result);
    if (result) return std::nullopt;
    const auto& res = parser.get();
    HttpAnswer a;
    a.status = res.result_int();
    a.contentType = std::string(res[http::field::content_type]);
    a.body = res.body();
    a.keepAlive = res.keep_alive();
    for (const auto& f : res.base())
        a.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    return a;
}

std::optional<std::chrono::milliseconds> TestConnection::waitForClose(
    std::chrono::milliseconds timeout) {
    // a reset socket reports its end once, to the read that saw it
    if (impl_->ended) return std::chrono::milliseconds(0);
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::milliseconds> closedAfter;
    bool done = false;
    char scratch[4096];
    std::function<void()> readMore = [&] {
        impl_->socket.async_read_some(
            asio::buffer(scratch), [&](beast::error_code ec, std::size_t) {
                if (!ec) return readMore();
                if (ec == asio::error::connection_reset) impl_->reset = true;
                if (ec != asio::error::operation_aborted)
                    closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
                done = true;
            });
    };
    if (impl_->buffer.size() > 0) impl_->buffer.consume(impl_->buffer.size());
    readMore();
    impl_->runFor(timeout, done, false);
    return closedAfter;
}

bool TestConnection::wasReset() const {
    return impl_->reset;
}

struct TestCrowd::Impl {
    struct Member {
        explicit Member(asio::io_context& io) : socket(io) {}
        tcp::socket socket;
        beast::flat_buffer buffer;
        http::response<http::string_body> answer;
    };
    asio::io_context io;
    std::vector<std::unique_ptr<Member>> members;

    // Runs the started operations for at most `timeout`; on time-out the sockets are closed,
    // which ends what is still running.
    void runFor(std::chrono::milliseconds timeout) {
        io.restart();
        io.run_for(timeout);
        if (!io.stopped()) {
            beast::error_code ignored;
            for (auto& m : members) m->socket.close(ignored);
            io.restart();
            io.run();
        }
    }
};

TestCrowd::TestCrowd(std::uint16_t port, const std::vector<std::string>& fromAddresses,
                     std::chrono::milliseconds timeout)
    : impl_(std::make_unique<Impl>()) {
    std::size_t connected = 0;
    const tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
    for (const std::string& from : fromAddresses) {
        auto& m = *impl_->members.emplace_back(std::make_unique<Impl::Member>(impl_->io));
        m.socket.open(tcp::v4());
        m.socket.bind({asio::ip::make_address(from), 0});
        m.socket.async_connect(server, [&connected](beast::error_code ec) {
            if (!ec) ++connected;
        });
    }
    impl_->runFor(timeout);
    if (connected != fromAddresses.size())
        throw std::runtime_error("connected " + std::to_string(connected) + " of " +
                                 std::to_string(fromAddresses.size()));
}

TestCrowd::~TestCrowd() = default;

std::size_t TestCrowd::exchange(std::string_view bytes, std::chrono::milliseconds timeout) {
    std::size_t served = 0;
    for (auto& member : impl_->members) {
        Impl::Member& m = *member;
        asio::async_write(m.socket, asio::buffer(bytes.data(), bytes.size()),
                          [&m, &served](beast::error_code ec, std::size_t) {
                              if (ec) return;
                              m.answer = {};
                              http::async_read(m.socket, m.buffer, m.answer,
                                               [&m, &served](beast::error_code ec, std::size_t) {
                                                   if (!ec && m.answer.result_int() == 200)
                                                       ++served;
                                               });
                          });
    }
    impl_->runFor(timeout);
    return served;
}

std::size_t TestCrowd::size() const {
    return impl_->members.size();
}

std::optional<HttpAnswer> httpRequest(std::uint16_t port, std::string_view method,
                                      std::string_view target, const NameValueList& headers,
                                      const std::string& fromAddress) {
    TestConnection c(port, fromAddress);
    if (!c.send(method, target, headers)) return std::nullopt;
    return c.receive(method == "HEAD");
}

bool canConnect(std::uint16_t port) {
    asio::io_context io;
    tcp::socket s(io);
    beast::error_code ec;
    s.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    return !ec;
}

std::uint16_t freePort() {
    asio::io_context io;
    tcp::acceptor a(io, {tcp::v4(), 0});
    return a.local_endpoint().port();
}

}  // namespace korvel::test
