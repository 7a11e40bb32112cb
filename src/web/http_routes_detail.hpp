// The steps of the route table ("web/http_routes.hpp"), for its own source and its tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/http_routes.hpp"

namespace korvel {

// The routes chosen by the first segment in lower case: the information page, the toolface
// circle page or the big-digit page; nothing for a request without a path segment.
std::optional<HTMLContent> pageBySegment(const RouteContext& ctx, const HttpRequestView& request);

// A first segment lower-cased for comparison with the route names: each character whose
// simple lower-case mapping is an ASCII letter (A to Z, U+0130 and U+212A) becomes that
// letter; the others stay, as their lower case can never equal an ASCII name.
std::string lowerCasedSegment(std::string_view segment);

}  // namespace korvel
