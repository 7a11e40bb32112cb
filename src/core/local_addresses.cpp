#include "core/local_addresses.hpp"

namespace korvel {

std::string infoPageUrl(std::int32_t httpPort) {
    // Appended piece by piece: at -O3, g++ 12 warns falsely (-Wrestrict) where operator+ puts
    // a literal in front of a std::string.
    std::string url = "http://";
    url += localClientAddress;
    if (httpPort != 80) {
        url += ':';
        url += std::to_string(httpPort);
    }
    url += "/info";
    return url;
}

}  // namespace korvel
