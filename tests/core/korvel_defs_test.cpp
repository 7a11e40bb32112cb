/*
 * Checks the shared record of received values. It covers the defaults that initInfo holds, the
 * null time that marks a parameter absent, and local time formatting with a fixed offset. It also
 * covers the program's full name and text conversion. Finally it checks that the holder hands out
 * snapshots that putInfo replaces whole, also under concurrent readers.
 */
#include "core/korvel_defs.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace korvel {
namespace {

using namespace std::chrono;

UtcTime at(sys_days day, hours h, minutes m, seconds s = seconds(0)) {
    return UtcTime(day + h + m + s);
}

constexpr sys_days someDay = sys_days{year{2026} / December / 15};

TEST(CurInfoTest, DefaultRecordHoldsNothingReceived) {
    const CurInfo info = *getInfo(initInfo());
    ASSERT_EQ(info.incl.size(), 20u);
    for (const auto& p : info.incl) {
        EXPECT_FALSE(isParamPresent(p));
        EXPECT_EQ(p, newKorvelParam);
    }
    EXPECT_FALSE(isParamPresent(info.zen));
    EXPECT_FALSE(isParamPresent(info.az));
    EXPECT_TRUE(info.itms.empty());
    EXPECT_FALSE(info.srcIsOnline);
    EXPECT_EQ(info.zaboy, "");
    EXPECT_EQ(info.otkl0, "0");
    EXPECT_EQ(info.otklDelta, "45");
    EXPECT_EQ(newKorvelParam.d, 0x20);
    EXPECT_EQ(newKorvelItem.vt, 30);
}

// nullTime lies 40587 whole days before the system clock's epoch; a parameter is present whenever
// its time differs from nullTime, in either direction, even by one microsecond.
TEST(CurInfoTest, NullTimeIsModifiedJulianDayZero) {
    EXPECT_EQ(floor<days>(nullTime).time_since_epoch().count(), -40587);
    EXPECT_FALSE(isParamPresent(KorvelParam{}));
    EXPECT_TRUE(isParamPresent(KorvelParam{nullTime + seconds(1), ' ', ""}));
    EXPECT_TRUE(isParamPresent(KorvelParam{nullTime + days(1), ' ', ""}));
    EXPECT_TRUE(isParamPresent(KorvelParam{nullTime - microseconds(1), ' ', ""}));
}

struct ShortTimeCase {
    int offsetMinutes;
    UtcTime t;
    const char* expected;
};

// The offset is added and the result cut to minutes, not rounded. So 21:30:59 plus 180 minutes
// wraps to 00:30, and 03:07 minus 300 minutes goes back to 22:07. 23:59:59.999999 stays 23:59, and
// nullTime plus 180 minutes gives 03:00.
TEST(CurInfoTest, ShortTimeIsLocalHoursAndMinutes) {
    const ShortTimeCase cases[] = {
        {180, at(someDay, hours(21), minutes(30), seconds(59)), "00:30"},
        {180, at(someDay, hours(9), minutes(5)), "12:05"},
        {180, nullTime, "03:00"},
        {-300, at(someDay, hours(3), minutes(7)), "22:07"},
        {0, at(someDay, hours(23), minutes(59), seconds(59)) + microseconds(999999), "23:59"},
        {330, at(someDay, hours(0), minutes(0)), "05:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getShortTime(TimeZone{minutes(c.offsetMinutes)}, c.t), c.expected)
            << c.offsetMinutes;
}

// The name is the prefix, the version and five spaces, followed by more text; an empty version
// leaves the spaces right after the prefix.
TEST(CurInfoTest, FullNameJoinsPrefixVersionAndClosing) {
    const std::string prefix = "HTTP Server для локальной сети станции геофизики. в. ";
    const std::string name = progFullNameRus("0.6");
    ASSERT_EQ(name.rfind(prefix + "0.6     ", 0), 0u) << name;
    EXPECT_GT(name.size(), prefix.size() + 3 + 5);
    EXPECT_EQ(progFullNameRus("").rfind(prefix + "     ", 0), 0u);
}

// str2ParamTxt turns UTF-32 into UTF-8 and gives a fixed three-byte sequence for a lone surrogate.
// witsToParamTxt returns its bytes unchanged, including non-UTF-8 bytes and a NUL that is kept by
// giving the length.
TEST(CurInfoTest, ParamTextConversions) {
    EXPECT_EQ(str2ParamTxt(U"45"), "\x34\x35");
    EXPECT_EQ(str2ParamTxt(U"Зен"), "Зен");
    EXPECT_EQ(str2ParamTxt(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(str2ParamTxt(U"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(witsToParamTxt(""), "");
    const std::string raw("a\x80\xFF\0z", 5);
    EXPECT_EQ(witsToParamTxt(raw), raw);
}

// A snapshot taken before putInfo keeps the old values, since the record is replaced, not changed.
TEST(InfoHolderTest, PutReplacesWholeAndOldSnapshotsStay) {
    const auto holder = initInfo();
    const auto before = getInfo(holder);
    CurInfo next = *before;
    next.srcIsOnline = true;
    next.zaboy = "987.6";
    putInfo(holder, next);
    EXPECT_EQ(*getInfo(holder), next);
    EXPECT_FALSE(before->srcIsOnline);
    EXPECT_EQ(before->zaboy, "");
}

// One writer and several readers: every snapshot is whole (its fields agree with each other).
TEST(InfoHolderTest, ReadersSeeWholeRecords) {
    // Starts consistent: zaboy equals otkl0, and otklDelta is as long as itms. The writer changes
    // each pair together, so a reader that sees them disagree has seen a torn record.
    const auto holder = initInfo();
    CurInfo first = *getInfo(holder);
    first.otklDelta.clear();
    first.zaboy = first.otkl0;
    putInfo(holder, first);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop) {
                const auto s = getInfo(holder);
                if (s->zaboy != s->otkl0 || s->itms.size() != s->otklDelta.size()) ++bad;
            }
        });
    for (int i = 0; i < 3000; ++i) {
        CurInfo next = *getInfo(holder);
        next.zaboy = next.otkl0 = std::to_string(i);
        next.itms.assign(i % 21, newKorvelItem);
        next.otklDelta.assign(i % 21, 'x');
        putInfo(holder, next);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace korvel
