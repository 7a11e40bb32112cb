// The route table: which page, document or file answers a request.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/command_line.hpp"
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

// The routes chosen by the first segment in lower case: the information page, the toolface
// circle page or the big-digit page; nothing for a request without a path segment.
std::optional<HTMLContent> pageBySegment(const RouteContext& ctx, const HttpRequestView& request);

// A first segment lower-cased for comparison with the route names: each character whose
// simple lower-case mapping is an ASCII letter (A to Z, U+0130 and U+212A) becomes that
// letter; the others stay, as their lower case can never equal an ASCII name.
std::string lowerCasedSegment(std::string_view segment);

}  // namespace korvel
