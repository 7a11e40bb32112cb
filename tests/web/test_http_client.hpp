// A small HTTP client for the server tests: real loopback connections, every wait bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/pages/http_request.hpp"

namespace korvel::test {

using namespace std::chrono_literals;

struct HttpAnswer {
    unsigned status = 0;
    std::string contentType;
    std::string body;
    NameValueList headers;
    bool keepAlive = false;

    std::string header(std::string_view name) const;
};

class TestConnection {
  public:
    // Connects to 127.0.0.1:port from `fromAddress` (a loopback address), with a receive
    // buffer of that many bytes when receiveBuffer is not 0; throws when the connection cannot
    // be made.
    explicit TestConnection(std::uint16_t port, const std::string& fromAddress = "127.0.0.1",
                            int receiveBuffer = 0);
    ~TestConnection();
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    // Sends bytes as they are; false when the connection no longer takes them or they are
    // not all taken within the time.
    bool sendRaw(std::string_view bytes, std::chrono::milliseconds timeout = 10s);
    bool send(std::string_view method, std::string_view target, const NameValueList& headers = {},
              unsigned version = 11, std::string_view body = {});

    // The next answer; nothing when the connection ends or nothing comes within the time,
    // which leaves room for a busy machine.
    std::optional<HttpAnswer> receive(bool toHead = false, std::chrono::milliseconds timeout = 15s);

    // Waits until the server closes the connection, reading and dropping whatever comes; the
    // time it took, or nothing when it stays open for the whole time.
    std::optional<std::chrono::milliseconds> waitForClose(std::chrono::milliseconds timeout);

    // True when the server ended the connection with a reset rather than the end of the
    // stream.
    bool wasReset() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Many connections on one I/O context, for the tests that fill the server: bytes go out on
// all of them at once, and every wait is bounded.
class TestCrowd {
  public:
    // Connects to 127.0.0.1:port once from each of `fromAddresses` (loopback addresses), all
    // at once; throws when a connection cannot be made within the time.
    TestCrowd(std::uint16_t port, const std::vector<std::string>& fromAddresses,
              std::chrono::milliseconds timeout = 60s);
    ~TestCrowd();
    TestCrowd(const TestCrowd&) = delete;
    TestCrowd& operator=(const TestCrowd&) = delete;

    // Sends `bytes` on every connection at once and reads the next answer of each; the
    // number of answers with status 200 that came within the time.
    std::size_t exchange(std::string_view bytes, std::chrono::milliseconds timeout = 60s);

    std::size_t size() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One request on a new connection.
std::optional<HttpAnswer> httpRequest(std::uint16_t port, std::string_view method,
                                      std::string_view target, const NameValueList& headers = {},
                                      const std::string& fromAddress = "127.0.0.1");

// True when something accepts connections on 127.0.0.1:port.
bool canConnect(std::uint16_t port);

// A TCP port that nothing listens on at the moment.
std::uint16_t freePort();

}  // namespace korvel::test
