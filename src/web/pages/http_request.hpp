// A request as the routes and pages see it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

using NameValueList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestView {
    std::vector<std::string>
        segments;               // the path split at "/", percent-decoded, empty ones left out
    NameValueList headers;      // in arrival order; names as sent
    NameValueList query;        // the query string's inputs, decoded, in order
    NameValueList cookies;      // from the Cookie header(s), in order
    std::string clientAddress;  // the peer's address; IPv4 dotted decimal
};

// The request view of a request target (origin form "/a/b?q", or absolute form), its header
// lines and the peer's address. A "%" that begins no escape of two hexadecimal digits stands
// for itself; nothing only when the query cannot be read even so.
std::optional<HttpRequestView> makeRequestView(std::string_view target, NameValueList headers,
                                               std::string clientAddress);

// The cookies of Cookie header values: name=value pairs separated by ";", in order.
NameValueList parseCookies(const NameValueList& headers);

// True when two header names are equal without regard to ASCII letter case.
bool headerNameEquals(std::string_view a, std::string_view b);

}  // namespace korvel
