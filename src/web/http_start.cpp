#include <chrono>
#include <system_error>
#include <thread>

#include "core/system_error.hpp"
#include "core/threads.hpp"
#include "web/http_routes.hpp"
#include "web/http_server.hpp"
#include "web/server_values.hpp"

namespace korvel {

void initStepThread(TerminatorData td) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    terminatorAddInitStep(td, 1);
}

void httpStart(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td) {
    ServerResources resources;
    try {
        resources = loadServerResources();
    } catch (const WinApiError&) {
        return;  // a resource that cannot be found, loaded, locked or sized
    }
    startThread("start-up step", [td] { initStepThread(td); });
    auto prepared = std::make_shared<const PreparedValues>(cfg, std::move(resources));
    const std::int32_t port = cfg.httpPort;
    auto ctx = std::make_shared<const RouteContext>(
        RouteContext{std::move(cfg), std::move(holder), std::move(td), std::move(prepared)});
    try {
        serveHttp(port, std::move(ctx));
    } catch (const std::system_error&) {
        // a port that cannot be opened; a thread that cannot be started is raised on, as
        // every failure other than these two
    }
}

}  // namespace korvel
