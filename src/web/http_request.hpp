// A request as the routes and pages see it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvel {

using NameValueList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestView {
    std::vector<std::string> segments;  // the path split at "/", percent-decoded, empty ones left out
    NameValueList headers;              // in arrival order; names as sent
    NameValueList query;                // the query string's inputs, decoded, in order
    NameValueList cookies;              // from the Cookie header(s), in order
    std::string clientAddress;          // the peer's address; IPv4 dotted decimal
};

}  // namespace korvel
