#include "core/command_line.hpp"

#include <algorithm>

namespace korvel {

bool hasNoHideConsole(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--NoHideConsole") != args.end();
}

std::string infoPageUrl(std::int32_t httpPort) {
    std::string url = "http://" + std::string(localClientAddress);
    if (httpPort != 80) url += ":" + std::to_string(httpPort);
    return url + "/info";
}

}  // namespace korvel
