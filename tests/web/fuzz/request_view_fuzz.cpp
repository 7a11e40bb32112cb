// Any request target and header lines make a request view, never a failure: a percent sign
// that begins no escape stands for itself, so no target is refused.
// The first line of the input is the target; each further line is a header "name:value".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/pages/http_request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto nl = in.find('\n');
    const std::string_view target = in.substr(0, nl);
    korvel::NameValueList headers;
    in = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
    while (!in.empty()) {
        const auto end = in.find('\n');
        const std::string_view line = in.substr(0, end);
        in = end == std::string_view::npos ? std::string_view{} : in.substr(end + 1);
        const auto colon = line.find(':');
        headers.emplace_back(
            std::string(line.substr(0, colon)),
            colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 1)));
    }
    const auto view = korvel::makeRequestView(target, headers, "127.0.0.1");
    if (!view) std::abort();
    for (const auto& s : view->segments)
        if (s.empty()) std::abort();  // empty segments are left out
    for (const auto& [name, value] : view->cookies)
        if (name.empty()) std::abort();
    return 0;
}
