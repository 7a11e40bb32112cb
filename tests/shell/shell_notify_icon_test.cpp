/*
 * Checks makeNotifyIconRecord, copyTextField and shell_NotifyIcon against the record layout. Each
 * optional part that is given fills its fields and sets its own flag bit, while absent parts leave
 * their fields zero. Texts are converted to UTF-16 and cut to their field limits with a
 * terminating 0. shell_NotifyIcon sends one record through sendNotifyIconRecord and returns its
 * answer, which the recording calls capture.
 */
#include "shell/shell_notify_icon.hpp"

#include <gtest/gtest.h>

#include <string>

#include "notify_capture.hpp"

namespace korvel {
namespace {

using test::fieldText;

// Addresses of function statics give handles that stay the same across calls and compare equal,
// which the whole-record comparisons rely on.
WindowHandle someWindow() {
    static int w;
    return &w;
}

IconHandle someIcon() {
    static int i;
    return &i;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::u16string repeat16(const std::u16string& s, int n) {
    std::u16string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(NotifyIconRecordTest, AddWithEveryPartFillsEveryField) {
    const ShellBalloonInf balloon{"Вызывайте в браузере", "http://127.0.0.1:8080/info", 10000,
                                  nIIF_USER};
    const NotifyIconRecord r = makeNotifyIconRecord(
        someWindow(), someIcon(), std::string("http://127.0.0.1:8080/info"), balloon, wM_USER);
    NotifyIconRecord expected;
    expected.cbSize = notifyIconDataSize;
    expected.hWnd = someWindow();
    expected.uID = 0;
    // 0x17 is the four bits together: 0x01 callback message, 0x02 icon, 0x04 tip and 0x10 balloon,
    // as the next test shows one by one.
    expected.uFlags = 0x17;
    // wM_USER arrives as 0x400 here, and nIIF_USER as 4 below.
    expected.uCallbackMessage = 0x400;
    expected.hIcon = someIcon();
    // The expected fields are filled through copyTextField itself, so this test checks which field
    // each text lands in and with what limit; the cutting is tested separately below.
    copyTextField("http://127.0.0.1:8080/info", expected.szTip.data(), 64);
    copyTextField("http://127.0.0.1:8080/info", expected.szInfo.data(), 256);
    copyTextField("Вызывайте в браузере", expected.szInfoTitle.data(), 64);
    expected.uTimeout = 10000;
    expected.dwInfoFlags = 4;
    // Whole-record equality also checks that every field not set here stays at its default.
    EXPECT_EQ(r, expected);
    EXPECT_EQ(fieldText(r.szTip), u"http://127.0.0.1:8080/info");
    EXPECT_EQ(fieldText(r.szInfoTitle), u"Вызывайте в браузере");
    EXPECT_EQ(fieldText(r.szInfo), u"http://127.0.0.1:8080/info");
}

TEST(NotifyIconRecordTest, DeleteCarriesOnlySizeWindowAndIdentifier) {
    // Only the window is given, as for a delete, so uID stays 0 and no flag is set.
    const NotifyIconRecord r =
        makeNotifyIconRecord(someWindow(), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    NotifyIconRecord expected;
    expected.cbSize = notifyIconDataSize;
    expected.hWnd = someWindow();
    EXPECT_EQ(r, expected);
    EXPECT_EQ(r.uFlags, 0u);
}

TEST(NotifyIconRecordTest, EachPartSetsItsOwnBit) {
    struct Case {
        const char* what;
        bool icon, tip, balloon, message;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"icon", true, false, false, false, 0x02},
        {"tip", false, true, false, false, 0x04},
        {"balloon", false, false, true, false, 0x10},
        {"callback message", false, false, false, true, 0x01},
        {"icon only, as the modify call", true, false, false, false, 0x02},
        {"all four", true, true, true, true, 0x17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each part is given or left out on its own; when given, the balloon's timeout 5 and
        // nIIF_INFO must reach uTimeout and dwInfoFlags, and when left out both stay 0.
        const auto r = makeNotifyIconRecord(
            someWindow(), c.icon ? std::optional<IconHandle>(someIcon()) : std::nullopt,
            c.tip ? std::optional<std::string>("t") : std::nullopt,
            c.balloon ? std::optional<ShellBalloonInf>(ShellBalloonInf{"a", "b", 5, nIIF_INFO})
                      : std::nullopt,
            c.message ? std::optional<std::uint32_t>(0x401) : std::nullopt);
        EXPECT_EQ(r.uFlags, c.flags);
        EXPECT_EQ(r.hIcon, c.icon ? someIcon() : nullptr);
        EXPECT_EQ(r.uCallbackMessage, c.message ? 0x401u : 0u);
        EXPECT_EQ(fieldText(r.szTip), c.tip ? u"t" : u"");
        EXPECT_EQ(r.uTimeout, c.balloon ? 5u : 0u);
        EXPECT_EQ(r.dwInfoFlags, c.balloon ? nIIF_INFO : 0u);
        // No case sets these, so they must stay zero whatever parts are given.
        EXPECT_EQ(r.dwState, 0u);
        EXPECT_EQ(r.dwStateMask, 0u);
        EXPECT_EQ(r.guidItem, (std::array<std::uint8_t, 16>{}));
    }
}

TEST(NotifyIconRecordTest, TextsAreCutToTheirLimits) {
    const std::string pair = "\xF0\x9F\x98\x80";  // U+1F600: two UTF-16 units
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::u16string kept;
    };
    // A field of limit n holds at most n-1 units plus the terminating 0, so with 64 a 64-letter
    // text keeps 63. The cut counts UTF-16 units: a surrogate pair ending at unit 63 loses its
    // second half, and a U+0000 inside the text ends it early.
    const Case cases[] = {
        {"tooltip of 63 units stays whole", repeat("a", 63), 64, repeat16(u"a", 63)},
        {"tooltip of 64 units loses its last", repeat("a", 64), 64, repeat16(u"a", 63)},
        {"tooltip far too long", repeat("b", 200), 64, repeat16(u"b", 63)},
        {"balloon text of 300 keeps 255", repeat("c", 300), 256, repeat16(u"c", 255)},
        {"balloon text of 255 stays whole", repeat("c", 255), 256, repeat16(u"c", 255)},
        {"title of 70 keeps 63", repeat("d", 70), 64, repeat16(u"d", 63)},
        {"Cyrillic counts one unit a letter", repeat("ж", 70), 64, repeat16(u"ж", 63)},
        {"empty text", "", 64, u""},
        {"U+0000 ends the text", std::string("ab\0cd", 5), 64, u"ab"},
        {"U+0000 first", std::string("\0x", 2), 256, u""},
        {"a pair that fits stays whole", repeat("a", 61) + pair, 64,
         repeat16(u"a", 61) + u"\U0001F600"},
        {"a pair that does not fit keeps its first unit", repeat("a", 62) + pair, 64,
         repeat16(u"a", 62) + std::u16string(1, char16_t(0xD83D))},
        {"pairs only", repeat(pair, 40), 64,
         repeat16(u"\U0001F600", 31) + std::u16string(1, char16_t(0xD83D))},
    };
    // Worked case, pairs only: 40 pairs are 80 units, of which 63 fit, that is 31 whole pairs (62
    // units) plus the first unit of the 32nd.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<char16_t, 256> field{};
        // Filling with 0x7777 first shows which units copyTextField wrote: it must write the 0
        // right after the kept text and nothing beyond it.
        field.fill(0x7777);
        copyTextField(c.text, field.data(), c.limit);
        // Guards the case table itself, since a kept text longer than limit-1 would make the row
        // wrong.
        ASSERT_LE(c.kept.size(), c.limit - 1);
        EXPECT_EQ(std::u16string(field.data(), c.kept.size()), c.kept);
        EXPECT_EQ(field[c.kept.size()], 0) << "the text ends with a 0 unit";
        for (std::size_t i = c.kept.size() + 1; i < field.size(); ++i)
            if (field[i] != 0x7777) {
                ADD_FAILURE() << "unit " << i << " past the text was written";
                break;
            }
    }
}

TEST(NotifyIconRecordTest, FieldLimitsOfTheRecord) {
    const std::string longText = repeat("x", 400);
    // 400 characters exceed every limit, so each field shows its own maximum.
    const auto r = makeNotifyIconRecord(someWindow(), std::nullopt, longText,
                                        ShellBalloonInf{longText, longText, 0, 0}, std::nullopt);
    EXPECT_EQ(fieldText(r.szTip).size(), 63u);
    EXPECT_EQ(fieldText(r.szInfoTitle).size(), 63u);
    EXPECT_EQ(fieldText(r.szInfo).size(), 255u);
    // The tooltip field holds 128 units, but only the first 64 are ever used.
    for (std::size_t i = 63; i < r.szTip.size(); ++i) EXPECT_EQ(r.szTip[i], 0) << i;
}

// A balloon with empty texts still counts as given: its bit is set and its text fields stay all
// zero.
TEST(NotifyIconRecordTest, EmptyBalloonTextsStillSetTheBalloonBit) {
    const auto r = makeNotifyIconRecord(someWindow(), std::nullopt, std::nullopt,
                                        ShellBalloonInf{"", "", 0, nIIF_NONE}, std::nullopt);
    EXPECT_EQ(r.uFlags, nIF_INFO);
    EXPECT_EQ(r.szInfoTitle, (std::array<char16_t, 64>{}));
    EXPECT_EQ(r.szInfo, (std::array<char16_t, 256>{}));
}

// The 32-bit layout, which the POSIX build mirrors; the Windows build checks its own values
// against the system's headers at compile time.
TEST(NotifyIconRecordTest, RecordSizeIsThe32BitStructureThroughGuidItem) {
#if defined(__i386__) || !defined(_WIN32)
    EXPECT_EQ(notifyIconDataSize, 952u);
#else
    GTEST_SKIP() << "64-bit Windows: the size is checked against NOTIFYICONDATAW";
#endif
}

// shellAccepts decides what the recorded call returns, so both answers are checked; each call must
// add exactly one record.
TEST(NotifyIconRecordTest, ShellNotifyIconSendsOneRecordAndGivesTheShellsAnswer) {
    test::sentRecords.clear();
    test::shellAccepts = false;
    EXPECT_FALSE(shell_NotifyIcon(nIM_DELETE, someWindow(), std::nullopt, std::nullopt,
                                  std::nullopt, std::nullopt));
    test::shellAccepts = true;
    EXPECT_TRUE(shell_NotifyIcon(nIM_MODIFY, someWindow(), someIcon(), std::nullopt, std::nullopt,
                                 std::nullopt));
    ASSERT_EQ(test::sentRecords.size(), 2u);
    EXPECT_EQ(test::sentRecords[0].message, nIM_DELETE);
    EXPECT_EQ(test::sentRecords[0].record.uFlags, 0u);
    EXPECT_EQ(test::sentRecords[1].message, nIM_MODIFY);
    // A modify that gives only an icon sets the icon bit alone.
    EXPECT_EQ(test::sentRecords[1].record.uFlags, nIF_ICON);
    EXPECT_EQ(test::sentRecords[1].record.hIcon, someIcon());
}

}  // namespace
}  // namespace korvel
