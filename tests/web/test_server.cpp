/*
 * Starts the program's routes on a free loopback port in a detached thread and waits until that
 * port accepts connections. The route context is shared with the thread, so it lives as long as
 * the server does.
 */
#include "test_server.hpp"

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "test_http_client.hpp"
#include "web/http_routes.hpp"
#include "web/module_resources.hpp"
#include "web/server_values.hpp"

namespace korvel::test {
namespace {

void noKill(std::thread::id, std::int32_t) {}

}  // namespace

std::uint16_t startTestServer(ConnectionCaps caps, ServerTimeouts timeouts) {
    // Installs a killer that ignores its thread and code, so nothing the server does through it
    // reaches the test process.
    setMainThreadKiller(&noKill);
    ProgCfg cfg;
    cfg.progVer = "0.6";
    auto ctx = std::make_shared<const RouteContext>(
        RouteContext{cfg, initInfo(), terminatorInit(nullptr),
                     std::make_shared<const PreparedValues>(cfg, loadServerResources())});
    const std::uint16_t port = freePort();
    // A system error from the server is caught so that it only ends this thread; an exception left
    // uncaught in a std::thread would terminate the whole test program.
    std::thread([port, ctx, caps, timeouts] {
        try {
            serveHttp(port, ctx, caps, timeouts);
        } catch (const std::system_error&) {
        }
    }).detach();
    // At most 1200 tries 50 ms apart, about 60 s; the port is returned even if it never accepted.
    for (int i = 0; i < 1200 && !canConnect(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return port;
}

}  // namespace korvel::test
