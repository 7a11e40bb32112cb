// The parameter table page: row count from the query, row selection, one row, banner.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/korvel_names.hpp"
#include "support/pages_test_support.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

using test::countOf;
using test::defaultInfo;
using test::received;
using test::templateForest;

struct RowCountCase {
    const char* what;
    NameValueList query;
    int rows;
};

const RowCountCase rowCountCases[] = {
    {"no query", {}, 10},
    {"no s", {{"t", "3"}, {"S", "3"}}, 10},
    {"3", {{"s", "3"}}, 3},
    {"1", {{"s", "1"}}, 1},
    {"20", {{"s", "20"}}, 20},
    {"0", {{"s", "0"}}, 1},
    {"-7", {{"s", "-7"}}, 1},
    {"-0", {{"s", "-0"}}, 1},
    {"25", {{"s", "25"}}, 20},
    {"twenty digits", {{"s", "12345678901234567890"}}, 20},
    {"minus and twenty digits", {{"s", "-12345678901234567890"}}, 1},
    {"leading zeros", {{"s", "0000000000000000000000007"}}, 7},
    {"letters", {{"s", "abc"}}, 10},
    {"empty", {{"s", ""}}, 10},
    {"digits then a letter", {{"s", "5a"}}, 10},
    {"fraction", {{"s", "5.5"}}, 10},
    {"spaces around", {{"s", " 7 "}}, 7},
    {"tabs and newlines around", {{"s", "\t\n7\r\n"}}, 7},
    {"no-break space around",
     {{"s",
       "\xC2\xA0"
       "7\xE2\x80\x83"}},
     7},
    {"space between the sign and the digits", {{"s", "- 7"}}, 10},
    {"a plus sign", {{"s", "+7"}}, 10},
    {"only a minus", {{"s", "-"}}, 10},
    {"only spaces", {{"s", "   "}}, 10},
    {"space inside the digits", {{"s", "1 2"}}, 10},
    {"hexadecimal", {{"s", "0x10"}}, 10},
    {"non-ASCII digits", {{"s", "\xD9\xA3"}}, 10},
    {"first s counts", {{"s", "3"}, {"s", "15"}}, 3},
    {"first s counts even when unreadable", {{"s", "x"}, {"s", "15"}}, 10},
    {"not UTF-8",
     {{"s",
       "\xFF"
       "5"}},
     10},
    {"truncated UTF-8 after the digits", {{"s", "5\xD0"}}, 10},
};

class PriemRowCountTest : public ::testing::TestWithParam<RowCountCase> {};

TEST_P(PriemRowCountTest, Count) {
    EXPECT_EQ(priemRowCount(GetParam().query), GetParam().rows) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Queries, PriemRowCountTest, ::testing::ValuesIn(rowCountCases));

const TemplateForest& fixture() {
    static const TemplateForest forest{
        {"<H>", {{"Документ без названия", {}}}},
        {"<Tab>",
         {{"[r0]", {{"0", {}}}},
          {"[r1]", {{"00:09", {}}}},
          {"[r2]", {{"Синхр", {}}}},
          {"[r3]", {{"&nbsp;", {}}}},
          {"[r4]", {{"9", {}}}},
          {"[r5]", {}}}},
        {"<E>", {{"{banner}", {}}}},
        {"<T>", {}},
    };
    return forest;
}

KorvelItem item(std::uint8_t vt, int minute, char mark, std::string value) {
    return KorvelItem{vt, received(9, minute, mark, std::move(value))};
}

TEST(PriemRowTest, RowPiecesInOrder) {
    const TimeZone tz{std::chrono::hours(-5)};
    EXPECT_EQ(priemRow(fixture(), tz, item(vtOtkl, 7, '8', "123.4")),
              "[r0]4[r1]04:07[r2]Откл[r3]123.4[r4]8[r5]");
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtSynhr, 0, '0', "x")),
              "[r0]0[r1]09:00[r2]Синхр[r3]x[r4]0[r5]");
}

TEST(PriemRowTest, EmptyValueShowsTheNoBreakSpace) {
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtZen, 1, '5', "")),
              "[r0]5[r1]09:01[r2]Зенит[r3]&nbsp;[r4]5[r5]");
}

TEST(PriemRowTest, CodeWithoutANameShowsTheNumeroSign) {
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtComErr, 2, '1', "e")),
              "[r0]25[r1]09:02[r2]№25[r3]e[r4]1[r5]");
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(255, 2, '1', "e")),
              "[r0]255[r1]09:02[r2]№255[r3]e[r4]1[r5]");
}

TEST(PriemRowTest, ReceivedTextsEscaped) {
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtAz, 3, '"', "<i>a&b</i>")),
              "[r0]6[r1]09:03[r2]Азим[r3]&lt;i&gt;a&amp;b&lt;/i&gt;[r4]&quot;[r5]");
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtAz, 3, '>', "&nbsp;")),
              "[r0]6[r1]09:03[r2]Азим[r3]&amp;nbsp;[r4]&gt;[r5]");
    EXPECT_EQ(priemRow(fixture(), TimeZone{}, item(vtAz, 3, '\'', "'a'")),
              "[r0]6[r1]09:03[r2]Азим[r3]&#39;a&#39;[r4]&#39;[r5]");
}

CurInfo withItems(int count) {
    CurInfo info = defaultInfo();
    for (int i = 0; i < count; ++i) info.itms.push_back(item(vtTemper, i, '9', std::to_string(i)));
    return info;
}

std::string rowsOf(int first, int last) {
    std::string rows;
    for (int i = first; i <= last; ++i) {
        char time[8];
        std::snprintf(time, sizeof time, "09:%02d", i);
        rows += "[r0]7[r1]" + std::string(time) + "[r2]Темп[r3]" + std::to_string(i) + "[r4]9[r5]";
    }
    return rows;
}

TEST(PriemPageTest, EmptyListGivesTheHeaderOnlyAndTheBanner) {
    EXPECT_EQ(priemPage("TITLE", defaultInfo(), {}, fixture()), "<H>TITLE<Tab><E>{banner}<T>");
}

TEST(PriemPageTest, LastRowsOldestFirst) {
    const CurInfo info = withItems(20);
    EXPECT_EQ(priemPage("T", info, {}, fixture()), "<H>T<Tab>" + rowsOf(10, 19) + "<E>{banner}<T>");
    EXPECT_EQ(priemPage("T", info, {{"s", "3"}}, fixture()),
              "<H>T<Tab>" + rowsOf(17, 19) + "<E>{banner}<T>");
    EXPECT_EQ(priemPage("T", info, {{"s", "99"}}, fixture()),
              "<H>T<Tab>" + rowsOf(0, 19) + "<E>{banner}<T>");
}

TEST(PriemPageTest, FewerEntriesThanRowsShowsThemAll) {
    CurInfo info = withItems(4);
    info.srcIsOnline = true;
    EXPECT_EQ(priemPage("T", info, {}, fixture()), "<H>T<Tab>" + rowsOf(0, 3) + "<E><T>");
}

TEST(PriemPageTest, RealTemplate) {
    CurInfo info = withItems(12);
    info.itms.push_back(item(vtOtkl, 30, '7', ""));
    const std::string page = priemPage("TITLE", info, {{"s", "5"}}, templateForest("PRIEMPG"));
    EXPECT_NE(page.find("<title>TITLE</title>"), page.npos);
    EXPECT_EQ(countOf(page, "<tr class=\"inclin-"), 5u);
    EXPECT_NE(page.find("  <tr class=\"inclin-4\">\r\n    <td>09:30</td>\r\n    <td>Откл</td>\r\n"
                        "    <td>&nbsp;</td>\r\n    <td>7</td>\r\n  </tr>\r\n</table>"),
              page.npos);
    EXPECT_NE(page.find("<td>09:08</td>"), page.npos);
    EXPECT_EQ(page.find("<td>09:07</td>"), page.npos);
    EXPECT_EQ(countOf(page, "Корвела недоступна"), 1u);
    EXPECT_EQ(page.find("Документ без названия"), page.npos);
    EXPECT_EQ(page.find("Синхр"), page.npos);
    EXPECT_TRUE(page.ends_with("</body>\r\n</html>\r\n"));
}

}  // namespace
}  // namespace korvel
