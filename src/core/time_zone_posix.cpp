/*
 * Gives the UTC offset in force now, daylight saving included, from tm_gmtoff, which counts
 * seconds east of UTC; for example, UTC+2 gives 7200.
 */
#include <ctime>
#include <stdexcept>

#include "korvel_defs.hpp"

namespace korvel {

TimeZone currentTimeZone() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        throw std::runtime_error("localtime_r: the local time zone is not available");
    return TimeZone{std::chrono::seconds(local.tm_gmtoff)};
}

}  // namespace korvel
