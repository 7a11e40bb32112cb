#include "web/pages/mobile_browser.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

namespace {

using Alternatives = std::vector<std::unique_ptr<const PosixExtendedRegex>>;

// The pattern's top-level alternatives, each compiled on its own. A search for an alternation
// anywhere in a text finds a match exactly when one of its alternatives does. Searched as a
// whole, the pattern may begin at any byte (its "[^\w]" alternatives take nearly all), so
// Boost tries every alternative at every byte; searched one by one, most alternatives begin
// with a letter, and Boost skips to the bytes where that letter stands. The pattern holds no
// group and no "|" inside a bracket expression: its top-level alternatives are the texts
// between its "|".
//
// No User-Agent within the HTTP server's 8-KiB header limit brings Boost near the number of
// steps after which it gives up (posix_regex.cpp). The costliest alternative is
// "[^\w]iPhone.*Mobile": from each " iPhone", ".*" runs to the end of the line, and on the way
// back the search tries "Mobile" at every "M". The costliest User-Agent is therefore " iPhone"
// over and over for about half of the line and "M" over and over for the rest: at the header
// limit it takes about 25 to 40 ms of CPU time in a 64-bit build, four times as long as
// " iPhone" over the whole line, and under a tenth of the steps allowed. Boost gives up on
// such a line from about 32.4 KB (two thirds " iPhone", the most steps) to 33.5 KB (half), and
// on " iPhone" alone from about 37.4 KB; these lengths count steps, not time, and were the
// same in 64-bit Linux and Windows builds. Then matchesMobileAgent raises std::runtime_error
// (boost::regex_error), isMobileBrowser passes it on and keeps no answer, and the HTTP server
// answers the request with 500 and closes the connection.
Alternatives compileAlternatives() {
    Alternatives alternatives;
    for (std::size_t begin = 0;;) {
        const std::size_t end = mobileAgentPattern.find('|', begin);
        alternatives.push_back(std::make_unique<const PosixExtendedRegex>(
            mobileAgentPattern.substr(begin, end - begin)));
        if (end == std::string_view::npos) return alternatives;
        begin = end + 1;
    }
}

// The answers for the last few User-Agents: a browser sends the same one with every request,
// and looking it up here costs far less than the search (tens of microseconds for a desktop
// browser, which none of the alternatives matches). Longer values than a browser's are not
// kept, so the cache stays small; the lock is held only to compare and to swap in an entry.
class RecentAgents {
  public:
    static constexpr std::size_t longestKept = 512;

    std::optional<bool> find(std::string_view agent) const {
        const std::lock_guard lock(mutex_);
        for (const Entry& e : entries_)
            if (e.kept && e.agent == agent) return e.mobile;
        return std::nullopt;
    }

    void keep(std::string_view agent, bool mobile) {
        if (agent.size() > longestKept) return;
        Entry entry{std::string(agent), mobile, true};
        {
            const std::lock_guard lock(mutex_);
            std::swap(entries_[next_], entry);
            next_ = (next_ + 1) % entries_.size();
        }
        // the entry it replaced is freed here, outside the lock
    }

  private:
    struct Entry {
        std::string agent;
        bool mobile = false;
        bool kept = false;
    };
    mutable std::mutex mutex_;
    std::array<Entry, 8> entries_;
    std::size_t next_ = 0;
};

}  // namespace

bool matchesMobileAgent(std::string_view bytes) {
    static const Alternatives mobileAgentRegex = compileAlternatives();
    for (const auto& alternative : mobileAgentRegex)
        if (alternative->foundIn(bytes)) return true;
    return false;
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
    static RecentAgents recent;
    if (const std::optional<bool> known = recent.find(joined)) return *known;
    const bool mobile = matchesMobileAgent(joined);
    recent.keep(joined, mobile);
    return mobile;
}

}  // namespace korvel
