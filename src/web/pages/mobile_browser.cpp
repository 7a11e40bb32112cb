#include "web/pages/mobile_browser.hpp"

#include <string>

#include "core/ascii.hpp"
#include "web/pages/pages.hpp"
#include "web/pages/posix_regex.hpp"

namespace korvel {

const std::string_view mobileAgentPattern =
    R"(Android|blackberry|[^\w]BB10[^\w]|rim tablet os|PalmOS|avantgo|blazer|elaine|hiptop|)"
    R"(palm|plucker|xiino|Symbian|SymbOS|Series60|Series40|SYB-[0-9]+|[^\w]S60[^\w]|)"
    R"(Windows CE|Smartphone|Mobile|Windows Phone|WCE;|Windows Phone|XBLWP7|ZuneWP7|)"
    R"([^\w]iPhone.*Mobile|[^\w]iPod|[^\w]iPad|MeeGo|Maemo|J2ME/|[^\w]MIDP[^\w]|)"
    R"([^\w]CLDC[^\w]|Java|webOS|hpwOS|[^\w]Bada[^\w]|BREW)";

bool matchesMobileAgent(std::string_view bytes) {
    static const PosixExtendedRegex mobileAgentRegex(mobileAgentPattern);
    return mobileAgentRegex.foundIn(bytes);
}

bool isMobileBrowser(const HttpRequestView& request) {
    bool found = false;
    std::string joined;
    for (const auto& [name, value] : request.headers) {
        if (!equalsIgnoringAsciiCase(name, "user-agent")) continue;
        found = true;
        joined += value;
    }
    // A client that does not say what it is counts as a mobile browser.
    if (!found) return true;
    return matchesMobileAgent(joined);
}

}  // namespace korvel
