#include <windows.h>

#include "korvel_defs.hpp"
#include "win_error.hpp"

namespace korvel {

// The bias in force now, daylight saving included: the difference between the local and the
// UTC form of this instant.
TimeZone currentTimeZone() {
    FILETIME utc{};
    FILETIME local{};
    GetSystemTimeAsFileTime(&utc);
    if (!FileTimeToLocalFileTime(&utc, &local)) raiseLastError("FileTimeToLocalFileTime");
    auto asInt = [](const FILETIME& f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                      f.dwLowDateTime);
    };
    const long long diff100ns = asInt(local) - asInt(utc);
    // the bias is a whole number of minutes; round away the instant between the two reads
    const long long minutes =
        (diff100ns + (diff100ns >= 0 ? 300000000LL : -300000000LL)) / 600000000LL;
    return TimeZone{std::chrono::seconds(minutes * 60)};
}

}  // namespace korvel
