// The telemetry data model: received values, recent items, the current information shown to
// browsers, and the holder through which the acquisition thread publishes it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Received values and program-made value texts are byte strings; never decoded.
using ParamTxt = std::string;

// UTC time stamps with microsecond resolution.
using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;

// The time stamp of a value never received: day 0 of the Modified Julian calendar, 00:00 UTC.
inline constexpr UtcTime nullTime{
    std::chrono::sys_days{std::chrono::year{1858} / std::chrono::November / 17}};

// The computer's local zone as one offset from UTC, taken once when the holder is created.
struct TimeZone {
    std::chrono::seconds offset{0};
    bool operator==(const TimeZone&) const = default;
};

struct KorvelParam {
    UtcTime t = nullTime;
    std::uint8_t d = 0x20;  // reliability mark: one byte holding a character
    ParamTxt v;             // the value text, as received
    bool operator==(const KorvelParam&) const = default;
};

inline const KorvelParam newKorvelParam{};

struct KorvelItem {
    std::uint8_t vt = 30;  // vtEnd
    KorvelParam p;
    bool operator==(const KorvelItem&) const = default;
};

inline const KorvelItem newKorvelItem{};

inline constexpr std::int32_t maxLastList = 20;
inline constexpr std::int32_t inclinCnt = maxLastList;

using InclList = std::array<KorvelParam, inclinCnt>;

// The UTF-8 form of code points (encodeUtf8, "core/text_utf.hpp").
ParamTxt str2ParamTxt(std::u32string_view text);

ParamTxt witsToParamTxt(std::string_view bytes);

struct CurInfo {
    TimeZone tz;
    KorvelParam zen;
    KorvelParam az;
    InclList incl;                 // newest first, always inclinCnt entries
    std::vector<KorvelItem> itms;  // oldest first, at most maxLastList entries
    bool srcIsOnline = false;
    ParamTxt zaboy;
    ParamTxt otkl0 = "0";
    ParamTxt otklDelta = "45";
    bool operator==(const CurInfo&) const = default;
};

// The zone in force now; raises std::system_error when the platform cannot give it (on
// Windows the WinApiError "FileTimeToLocalFileTime").
TimeZone currentTimeZone();

// The default record with the zone in force at this instant.
CurInfo newCurInfo();

// The one shared cell that always holds one immutable CurInfo.
class InfoHolder {
  public:
    explicit InfoHolder(CurInfo first);
    std::shared_ptr<const CurInfo> get() const;
    void put(CurInfo next);

  private:
    mutable std::mutex m_;
    std::shared_ptr<const CurInfo> cur_;
};

using InfoHolderPtr = std::shared_ptr<InfoHolder>;

InfoHolderPtr initInfo();
std::shared_ptr<const CurInfo> getInfo(const InfoHolderPtr& holder);
void putInfo(const InfoHolderPtr& holder, CurInfo next);

bool isParamPresent(const KorvelParam& p);

// "%H:%M" of t shifted by the zone's offset.
std::string getShortTime(const TimeZone& tz, UtcTime t);

// The current UTC time.
UtcTime utcNow();

// The three pieces of the program's full name, UTF-8.
inline constexpr std::string_view progNamePrefixRus =
    "HTTP Server для локальной сети станции геофизики. в. ";
inline constexpr std::string_view progNameClosing = "     © 2026 KorvelHTTP";

std::string progFullNameRus(std::string_view version);

}  // namespace korvel
