#include "core/local_addresses.hpp"

namespace korvel {

std::string infoPageUrl(std::int32_t httpPort) {
    std::string url = "http://" + std::string(localClientAddress);
    if (httpPort != 80) url += ":" + std::to_string(httpPort);
    return url + "/info";
}

}  // namespace korvel
