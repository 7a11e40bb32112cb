#include "core/korvel_defs.hpp"

#include <cstdio>
#include <utility>

#include "core/text_utf.hpp"

namespace korvel {

ParamTxt str2ParamTxt(std::u32string_view text) {
    return encodeUtf8(text);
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
