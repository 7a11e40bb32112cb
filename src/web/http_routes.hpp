// The route table: which page, document or file answers a request.
#pragma once

#include <memory>
#include <optional>

#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/terminator.hpp"
#include "web/http_content.hpp"
#include "web/pages/http_request.hpp"
#include "web/server_values.hpp"

namespace korvel {

// What every request of one run of the server shares.
struct RouteContext {
    ProgCfg cfg;
    InfoHolderPtr holder;
    TerminatorData td;
    std::shared_ptr<const PreparedValues> prepared;
};

// The dispatcher: the routes in their fixed order by the first path segment; the first that
// takes the request answers. Reads at most one snapshot of the current information.
std::optional<HTMLContent> routeRequest(const RouteContext& ctx, const HttpRequestView& request);

}  // namespace korvel
