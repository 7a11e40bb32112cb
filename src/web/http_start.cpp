#include <chrono>
#include <thread>

#include "core/threads.hpp"
#include "core/win_error.hpp"
#include "web/http_routes.hpp"
#include "web/http_server.hpp"
#include "web/server_values.hpp"

namespace korvel {

void initStepThread(TerminatorData td) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    terminatorAddInitStep(td, 1);
}

void httpStart(ProgCfg cfg, InfoHolderPtr holder, TerminatorData td) {
    try {
        ServerResources resources = loadServerResources();
        startThread("start-up step", [td] { initStepThread(td); });
        auto prepared = std::make_shared<const PreparedValues>(cfg, std::move(resources));
        const std::int32_t port = cfg.httpPort;
        auto ctx = std::make_shared<const RouteContext>(
            RouteContext{std::move(cfg), std::move(holder), std::move(td), std::move(prepared)});
        serveHttp(port, std::move(ctx));
    } catch (const WinApiError&) {
        // a resource that cannot be found, loaded, locked or sized
    } catch (const ServerIoError&) {
        // a port that cannot be opened
    }
}

}  // namespace korvel
