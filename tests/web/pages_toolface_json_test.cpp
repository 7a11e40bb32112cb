// The toolface document and its limit cookie.
#include <gtest/gtest.h>

#include "support/pages_test_support.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

using test::defaultInfo;
using test::received;

// what names the case in failure output, cookies are the request's cookie pairs, and limit is the
// character readDostLim must return.
struct CookieCase {
    const char* what;
    NameValueList cookies;
    char limit;
};

// Only the first cookie named exactly dost_lim counts, even when it is unreadable. Its value may
// have leading spaces and one minus sign, then digits only; a plus, a trailing space, a fraction
// or any other character gives the default '5'. A readable number is clamped to 1..9 however many
// digits it has, so 0 and negatives give '1' and 12 gives '9'.
const CookieCase cookieCases[] = {
    {"no cookie", {}, '5'},
    {"other cookies only", {{"a", "1"}, {"Dost_lim", "2"}, {"dost_lim ", "2"}}, '5'},
    {"3", {{"dost_lim", "3"}}, '3'},
    {"1", {{"dost_lim", "1"}}, '1'},
    {"8", {{"dost_lim", "8"}}, '8'},
    {"9", {{"dost_lim", "9"}}, '9'},
    {"0", {{"dost_lim", "0"}}, '1'},
    {"negative", {{"dost_lim", "-4"}}, '1'},
    {"12", {{"dost_lim", "12"}}, '9'},
    {"twenty digits", {{"dost_lim", "98765432109876543210"}}, '9'},
    {"minus and twenty digits", {{"dost_lim", "-98765432109876543210"}}, '1'},
    {"leading zeros", {{"dost_lim", "0000000000000000000006"}}, '6'},
    {"letter", {{"dost_lim", "a"}}, '5'},
    {"empty", {{"dost_lim", ""}}, '5'},
    {"fraction", {{"dost_lim", "7.5"}}, '5'},
    {"digit then a letter", {{"dost_lim", "7x"}}, '5'},
    {"space before", {{"dost_lim", " 7"}}, '7'},
    {"space before the sign", {{"dost_lim", " -7"}}, '1'},
    {"space after", {{"dost_lim", "7 "}}, '5'},
    {"plus sign", {{"dost_lim", "+7"}}, '5'},
    {"only a minus", {{"dost_lim", "-"}}, '5'},
    {"quoted", {{"dost_lim", "\"7\""}}, '5'},
    {"first one counts", {{"x", "1"}, {"dost_lim", "2"}, {"dost_lim", "8"}}, '2'},
    {"first one counts even when unreadable", {{"dost_lim", "z"}, {"dost_lim", "8"}}, '5'},
};

class DostLimTest : public ::testing::TestWithParam<CookieCase> {};

TEST_P(DostLimTest, Limit) {
    EXPECT_EQ(readDostLim(GetParam().cookies), GetParam().limit) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cookies, DostLimTest, ::testing::ValuesIn(cookieCases));

// No cookie means limit '5'; defaultInfo is offline with no readings, otkl0 0 and otklDelta 45.
TEST(ToolfaceJsonTest, DefaultRecord) {
    EXPECT_EQ(toolfaceJson(defaultInfo(), readDostLim({})),
              R"({"KorvelOnline":false, "Magn":false, "otkl0":0, "otklDelta":45, "tfs":[]})");
}

CurInfo threeReadings() {
    CurInfo info = defaultInfo();
    info.srcIsOnline = true;
    info.incl[0] = received(10, 2, '9', "+120");
    info.incl[1] = received(10, 1, '3', "121");
    info.incl[2] = received(10, 0, '5', "119");
    return info;
}

TEST(ToolfaceJsonTest, LimitSelectsReadingsNewestFirst) {
    const CurInfo info = threeReadings();
    // A reading is kept when its mark is not below the limit: '5' keeps marks '9' and '5', '3'
    // keeps all three, and '9' keeps only the first. Output follows index order, incl[0] first,
    // and "+120" loses its plus.
    EXPECT_EQ(toolfaceJson(info, '5'),
              R"({"KorvelOnline":true, "Magn":true, "otkl0":0, "otklDelta":45, "tfs":[120,119]})");
    EXPECT_EQ(toolfaceJson(info, '3'),
              R"({"KorvelOnline":true, "Magn":true, "otkl0":0, "otklDelta":45, )"
              R"("tfs":[120,121,119]})");
    EXPECT_EQ(toolfaceJson(info, '9'),
              R"({"KorvelOnline":true, "Magn":true, "otkl0":0, "otklDelta":45, "tfs":[120]})");
}

TEST(ToolfaceJsonTest, NewestReadingDecidesMagnWhateverItsMark) {
    CurInfo info = threeReadings();
    info.incl[0].d = ' ';
    // Magn comes from incl[0] even when its mark ' ' drops it from tfs; in these cases Magn is
    // true only while incl[0]'s value starts with '+'.
    EXPECT_EQ(toolfaceJson(info, '9'),
              R"({"KorvelOnline":true, "Magn":true, "otkl0":0, "otklDelta":45, "tfs":[]})");
    info.incl[0].v = "120";
    info.incl[1].v = "+121";
    EXPECT_EQ(toolfaceJson(info, '1'),
              R"({"KorvelOnline":true, "Magn":false, "otkl0":0, "otklDelta":45, )"
              R"("tfs":[121,119]})");
    info.incl[0].v = "";
    EXPECT_NE(toolfaceJson(info, '1').find(R"("Magn":false)"), std::string::npos);
}

TEST(ToolfaceJsonTest, AtMostTenNewest) {
    CurInfo info = defaultInfo();
    for (int i = 0; i < 20; ++i) info.incl[i] = received(1, i, '7', std::to_string(i * 10));
    // incl[3] fails the limit and does not count, so the ten values run up to incl[10]'s 100.
    info.incl[3].d = '2';
    EXPECT_EQ(toolfaceJson(info, '5'),
              R"({"KorvelOnline":false, "Magn":false, "otkl0":0, "otklDelta":45, )"
              R"("tfs":[0,10,20,40,50,60,70,80,90,100]})");
}

TEST(ToolfaceJsonTest, MarksComparedAsUnsignedBytes) {
    CurInfo info = defaultInfo();
    info.incl[0] = received(1, 0, 'A', "1");
    info.incl[1] = received(1, 0, '~', "2");
    info.incl[2] = received(1, 0, '0', "3");
    info.incl[3] = received(1, 0, ' ', "4");
    // 0xC0 is negative as a signed char, but read as an unsigned byte it lies above '9', so it
    // passes both limits, while '0' (0x30) and ' ' (0x20) fail even '1'.
    info.incl[4] = received(1, 0, static_cast<char>(0xC0), "5");
    EXPECT_NE(toolfaceJson(info, '9').find(R"("tfs":[1,2,5])"), std::string::npos);
    EXPECT_NE(toolfaceJson(info, '1').find(R"("tfs":[1,2,5])"), std::string::npos);
}

struct NumberCase {
    const char* text;
    const char* written;  // nullptr: left out
};

// Leading plus signs go ("+-5" included), but a second minus or a plus after a minus rejects the
// value. Leading zeros shrink to one digit, and fraction digits and exponents stay as written.
// Spaces, a dot at either end, a trailing e or "00e5" reject it.
const NumberCase numberCases[] = {
    {"7", "7"},         {"++7", "7"},         {"+0", "0"},        {"045", "45"},
    {"000", "0"},       {"-007.50", "-7.50"}, {"0.5", "0.5"},     {"00.25", "0.25"},
    {"-0", "-0"},       {"359.9", "359.9"},   {"1e3", "1e3"},     {"-2.5E-2", "-2.5E-2"},
    {"", nullptr},      {"+", nullptr},       {"abc", nullptr},   {"12a", nullptr},
    {" 12", nullptr},   {"12 ", nullptr},     {".5", nullptr},    {"5.", nullptr},
    {"1.2.3", nullptr}, {"--5", nullptr},     {"+-5", "-5"},      {"-+5", nullptr},
    {"00e5", nullptr},  {"1e", nullptr},      {"\"1\"", nullptr}, {"1,2", nullptr},
    {"NaN", nullptr},
};

class ToolfaceNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ToolfaceNumberTest, WrittenAsJsonNumberOrLeftOut) {
    CurInfo info = defaultInfo();
    info.incl[0] = received(1, 0, '9', "11");
    info.incl[1] = received(1, 0, '9', GetParam().text);
    info.incl[2] = received(1, 0, '9', "33");
    // The value sits between two good ones, so a left-out reading must leave "11,33" with no empty
    // slot or doubled comma; limit '1' admits mark '9'.
    const std::string middle =
        GetParam().written ? "11," + std::string(GetParam().written) + ",33" : "11,33";
    EXPECT_EQ(toolfaceJson(info, '1'),
              R"({"KorvelOnline":false, "Magn":false, "otkl0":0, "otklDelta":45, "tfs":[)" +
                  middle + "]}")
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ToolfaceNumberTest, ::testing::ValuesIn(numberCases));

TEST(ToolfaceJsonTest, LeftOutReadingsStillCountTowardsTen) {
    CurInfo info = defaultInfo();
    for (int i = 0; i < 20; ++i) info.incl[i] = received(1, i, '9', std::to_string(i));
    // Unlike a mark below the limit, an unreadable value still uses one of the ten places: only
    // incl[0..9] are looked at, so only 2 to 9 are written.
    info.incl[0].v = "x";
    info.incl[1].v = "";
    EXPECT_NE(toolfaceJson(info, '1').find(R"("tfs":[2,3,4,5,6,7,8,9]})"), std::string::npos);
}

TEST(ToolfaceJsonTest, SectorValuesWithoutLeadingZeros) {
    CurInfo info = defaultInfo();
    info.otkl0 = "045";
    info.otklDelta = "0";
    // The sector fields follow the same leading-zero rule, with "0" kept as 0.
    EXPECT_EQ(toolfaceJson(info, '5'),
              R"({"KorvelOnline":false, "Magn":false, "otkl0":45, "otklDelta":0, "tfs":[]})");
    info.otkl0 = "000";
    info.otklDelta = "0030";
    EXPECT_EQ(toolfaceJson(info, '5'),
              R"({"KorvelOnline":false, "Magn":false, "otkl0":0, "otklDelta":30, "tfs":[]})");
}

}  // namespace
}  // namespace korvel
