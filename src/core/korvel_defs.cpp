#include "core/korvel_defs.hpp"

#include <cstdio>
#include <utility>

namespace korvel {

ParamTxt str2ParamTxt(std::u32string_view text) {
    ParamTxt out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ParamTxt witsToParamTxt(std::string_view bytes) {
    return ParamTxt(bytes.begin(), bytes.end());
}

CurInfo newCurInfo() {
    CurInfo info;
    info.tz = currentTimeZone();
    return info;
}

InfoHolder::InfoHolder(CurInfo first) : cur_(std::make_shared<const CurInfo>(std::move(first))) {}

std::shared_ptr<const CurInfo> InfoHolder::get() const {
    std::lock_guard lock(m_);
    return cur_;
}

void InfoHolder::put(CurInfo next) {
    auto fresh = std::make_shared<const CurInfo>(std::move(next));
    std::lock_guard lock(m_);
    cur_.swap(fresh);
    // the old record is released outside the lock, by `fresh` going out of scope
}

InfoHolderPtr initInfo() {
    return std::make_shared<InfoHolder>(newCurInfo());
}

std::shared_ptr<const CurInfo> getInfo(const InfoHolderPtr& holder) {
    return holder->get();
}

void putInfo(const InfoHolderPtr& holder, CurInfo next) {
    holder->put(std::move(next));
}

bool isParamPresent(const KorvelParam& p) {
    return p.t != nullTime;
}

std::string getShortTime(const TimeZone& tz, UtcTime t) {
    using namespace std::chrono;
    const auto local = t + tz.offset;
    const auto sinceMidnight = floor<minutes>(local - floor<days>(local));
    const auto h = duration_cast<hours>(sinceMidnight).count();
    const auto m = (sinceMidnight - hours(h)).count();
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(h), static_cast<int>(m));
    return buf;
}

UtcTime utcNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now());
}

std::string progFullNameRus(std::string_view version) {
    std::string s;
    s.reserve(progNamePrefixRus.size() + version.size() + progNameClosing.size());
    s.append(progNamePrefixRus).append(version).append(progNameClosing);
    return s;
}

}  // namespace korvel
