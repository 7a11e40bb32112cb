// The big-digit page: assembly order, blocks, escaping, banner and the mobile layout.
#include <gtest/gtest.h>

#include "support/pages_test_support.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

using test::countOf;
using test::defaultInfo;
using test::received;
using test::templateForest;

// A forest of the big-digit template's shape with short labels, so that the assembly order
// reads directly off the page.
const TemplateForest& fixture() {
    // In the expected pages, each label such as "Title" or "Name" is replaced by its value, while
    // the others (the angle-bracket and [cN] texts) appear literally. This shows the order:
    // header, font size, six blocks, banner, tail.
    static const TemplateForest forest{
        {"<H>", {{"Title", {}}}},
        {"<S>", {{"small", {}}}},
        {"<B>",
         {{"[c0]", {{"Name", {}}}},
          {"[c1]", {{"Dost", {}}}},
          {"[c2]", {{"Time", {}}}},
          {"[c3]", {{"Val", {}}}},
          {"[c4]", {}}}},
        {"<E>", {{"{banner}", {}}}},
        {"<T>", {}},
    };
    return forest;
}

// A desktop agent, which yields the "small" font and no line break.
const char* const firefoxDesktop =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0";

// A request carrying only Host and the given User-Agent.
HttpRequestView withUserAgent(std::string agent) {
    HttpRequestView r;
    r.headers = {{"Host", "127.0.0.1"}, {"User-Agent", std::move(agent)}};
    return r;
}

// A block with no reading shows "-" for the mark, "--:--" for the time and "-" for the value.
std::string neverReceived(std::string_view caption) {
    return "[c0]" + std::string(caption) + "[c1]-[c2]--:--[c3]-[c4]";
}

TEST(BigDigitPageTest, DefaultRecordOnDesktop) {
    const std::string page =
        bigDigitPage(withUserAgent(firefoxDesktop), defaultInfo(), "TITLE", fixture());
    // Default record: Зен, Аз, then four Откл blocks; the source is offline, so the banner stays.
    std::string expected = "<H>TITLE<S>small<B>" + neverReceived("Зен") + neverReceived("Аз");
    for (int i = 0; i < 4; ++i) expected += neverReceived("Откл");
    expected += "<E>{banner}<T>";
    EXPECT_EQ(page, expected);
}

TEST(BigDigitPageTest, RequestWithoutUserAgentGetsTheMobileLayout) {
    HttpRequestView request;
    request.headers = {{"Host", "127.0.0.1"}};
    CurInfo info = defaultInfo();
    info.srcIsOnline = true;
    const std::string page = bigDigitPage(request, info, "T", fixture());
    // With no User-Agent the page takes the mobile layout: "large", a "<br>" after the first two
    // blocks, and, while online, an empty banner slot.
    std::string expected = "<H>T<S>large<B>" + neverReceived("Зен") + neverReceived("Аз") + "<br>";
    for (int i = 0; i < 4; ++i) expected += neverReceived("Откл");
    expected += "<E><T>";
    EXPECT_EQ(page, expected);
}

TEST(BigDigitPageTest, PresentReadingShowsMarkLocalTimeAndValue) {
    CurInfo info = defaultInfo();
    // A +3 hour zone turns the received 10:05 into 13:05.
    info.tz = TimeZone{std::chrono::hours(3)};
    info.zen = received(10, 5, '7', "12.5");
    EXPECT_EQ(bigDigitBlock(fixture(), info.tz, info.zen, "Зен"),
              "[c0]Зен[c1]7[c2]13:05[c3]12.5[c4]");
    const std::string page = bigDigitPage(withUserAgent(firefoxDesktop), info, "T", fixture());
    EXPECT_NE(page.find("<B>[c0]Зен[c1]7[c2]13:05[c3]12.5[c4][c0]Аз[c1]-"), page.npos);
}

TEST(BigDigitPageTest, PresentReadingWithEmptyValueShowsAnEmptyCell) {
    // An empty value leaves the value cell empty; the space mark is kept and TimeZone{} shows
    // 00:00.
    EXPECT_EQ(bigDigitBlock(fixture(), TimeZone{}, received(0, 0, ' ', ""), "Аз"),
              "[c0]Аз[c1] [c2]00:00[c3][c4]");
}

TEST(BigDigitPageTest, ReceivedTextsAreEscaped) {
    // Mark and value are both HTML-escaped, including double quotes and the apostrophe as &#39;.
    EXPECT_EQ(bigDigitBlock(fixture(), TimeZone{}, received(23, 59, '<', "<b>&\"x\""), "Зен"),
              "[c0]Зен[c1]&lt;[c2]23:59[c3]&lt;b&gt;&amp;&quot;x&quot;[c4]");
    EXPECT_EQ(bigDigitBlock(fixture(), TimeZone{}, received(1, 2, '&', ">"), "Зен"),
              "[c0]Зен[c1]&amp;[c2]01:02[c3]&gt;[c4]");
    EXPECT_EQ(bigDigitBlock(fixture(), TimeZone{}, received(1, 2, '\'', "1'2"), "Зен"),
              "[c0]Зен[c1]&#39;[c2]01:02[c3]1&#39;2[c4]");
}

TEST(BigDigitPageTest, OnlyTheFourNewestToolfaceReadingsNewestFirst) {
    CurInfo info = defaultInfo();
    // Of twenty toolface readings only indexes 0 to 3 appear, index 0 first; six [c0] labels are 2
    // fixed blocks plus these 4.
    for (int i = 0; i < 20; ++i) info.incl[i] = received(12, i, '9', "tf" + std::to_string(i));
    const std::string page = bigDigitPage(withUserAgent(firefoxDesktop), info, "T", fixture());
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected +=
            "[c0]Откл[c1]9[c2]12:0" + std::to_string(i) + "[c3]tf" + std::to_string(i) + "[c4]";
    EXPECT_NE(page.find(expected + "<E>"), page.npos);
    for (int i = 4; i < 20; ++i) EXPECT_EQ(page.find(">tf" + std::to_string(i) + "<"), page.npos);
    EXPECT_EQ(countOf(page, "[c0]"), 6u);
}

TEST(BigDigitPageTest, BannerOnlyWhileOffline) {
    CurInfo info = defaultInfo();
    info.zen = received(8, 0, '5', "3.5");
    const auto desktop = withUserAgent(firefoxDesktop);
    // The banner stays while srcIsOnline is false; once online it goes, but the readings are still
    // shown.
    EXPECT_NE(bigDigitPage(desktop, info, "T", fixture()).find("<E>{banner}<T>"),
              std::string::npos);
    info.srcIsOnline = true;
    const std::string online = bigDigitPage(desktop, info, "T", fixture());
    EXPECT_TRUE(online.ends_with("<E><T>"));
    EXPECT_NE(online.find("[c3]3.5[c4]"), online.npos);
}

TEST(BigDigitPageTest, RealTemplateWithTheDefaultRecord) {
    const auto& forest = templateForest("BIGDIGITPG");
    const std::string page =
        bigDigitPage(withUserAgent(firefoxDesktop), defaultInfo(), "Заголовок & версия", forest);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    // The title appears with its & unescaped.
    EXPECT_NE(page.find("<title>Заголовок & версия</title>"), page.npos);
    EXPECT_NE(page.find("font-size: small;"), page.npos);
    EXPECT_EQ(countOf(page, R"(<table class="linetable">)"), 6u);
    EXPECT_EQ(countOf(page, R"(<td class="descr">-</td>)"), 6u);
    EXPECT_EQ(countOf(page, R"(<td class="descr">--:--</td>)"), 6u);
    EXPECT_EQ(countOf(page, R"(<td class="bigVal" style="width: 90px;">-</td>)"), 6u);
    EXPECT_EQ(countOf(page, R"(<td class="descr">Откл</td>)"), 4u);
    EXPECT_EQ(countOf(page, R"(<td class="descr">Зен</td>)"), 1u);
    EXPECT_EQ(countOf(page, R"(<td class="descr">Аз</td>)"), 1u);
    EXPECT_EQ(countOf(page, "Корвела недоступна"), 1u);
    // A desktop page has no break between tables.
    EXPECT_EQ(page.find("<br>"), page.npos);
    EXPECT_TRUE(page.ends_with("</span>\r\n</body>\r\n</html>\r\n"));
    // No template label or block marker survives assembly.
    for (const char* placeholder :
         {"Title", "Name", "Dost", "Time", "</{>", "/*{*/", "</}>", "/*}*/"})
        EXPECT_EQ(page.find(placeholder), page.npos) << placeholder;
}

TEST(BigDigitPageTest, RealTemplateMobileLayout) {
    CurInfo info = defaultInfo();
    info.srcIsOnline = true;
    const std::string page =
        bigDigitPage(withUserAgent("Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 "
                                   "(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36"),
                     info, "T", templateForest("BIGDIGITPG"));
    EXPECT_NE(page.find("font-size: large;"), page.npos);
    EXPECT_EQ(page.find("font-size: small;"), page.npos);
    EXPECT_EQ(countOf(page, "</table>\r\n<br><table class=\"linetable\">"), 1u);
    EXPECT_EQ(page.find("Корвела недоступна"), page.npos);
}

}  // namespace
}  // namespace korvel
