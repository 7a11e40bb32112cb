/*
 * Checks the WITS text parser piece by piece: takeDigits, the KORVEL payload reader, the line
 * recognizer, and updateInfo, which folds a filtered frame text into a CurInfo record.
 * recognization splits the text at bytes below 0x20 and sorts lines by their leading code into
 * depth, inclination start, inclination delta or KORVEL entries, keeping views into the text.
 * updateInfo applies them in line order to a copy of the record, stamping each KORVEL value with
 * the time it is given. The tests compare whole records, built by editing a copy of the input the
 * way each case expects.
 */
#include "acquisition/wits0_parse_detail.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace korvel {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// A fixed instant and another an hour before it, so values already in a record can be told apart
// from ones the update stamps.
const UtcTime T = UtcTime{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5}} + 10h + 7min;
const UtcTime earlier = T - 1h;

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const std::string& l : ls) s += l + "\n";
    return s;
}

KorvelParam param(UtcTime t, char d, std::string v) {
    return KorvelParam{t, static_cast<std::uint8_t>(d), std::move(v)};
}

// The default record, with a zone that is not UTC and the link up, so that both can be seen
// to pass through unchanged.
CurInfo baseInfo() {
    CurInfo info;
    info.tz = TimeZone{std::chrono::hours(3)};
    info.srcIsOnline = true;
    return info;
}

// "R7" for 'R' and 7.
std::string numbered(char letter, int n) {
    std::string s(1, letter);
    s += std::to_string(n);
    return s;
}

// A record with toolface readings R1 (newest) to R20 and 20 recent items.
CurInfo fullInfo() {
    CurInfo info = baseInfo();
    // Entries carry the earlier stamp, so any entry an update writes, stamped T, differs from
    // those it keeps.
    for (int i = 0; i < inclinCnt; ++i) info.incl[i] = param(earlier, 'a', numbered('R', i + 1));
    for (int i = 0; i < maxLastList; ++i)
        info.itms.push_back(KorvelItem{vtTemper, param(earlier, 'b', numbered('I', i + 1))});
    return info;
}

// ---- takeDigits

struct DigitsCase {
    std::string in, out;
};

// The result is the leading run of ASCII digits, with leading zeros kept; a sign, a space or no
// digit at all gives "0".
TEST(TakeDigitsTest, LeadingDigitsOrZero) {
    const DigitsCase cases[] = {
        {"045.5", "045"}, {"0030", "0030"}, {"-12", "0"},   {" 45", "0"}, {"+45", "0"},
        {"", "0"},        {"7", "7"},       {"12a3", "12"}, {"30", "30"}, {"x", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(takeDigits(c.in), c.out) << "in: '" << c.in << "'";
}

// ---- KORVEL payloads

struct PayloadCase {
    std::string payload;
    std::optional<KorvelPayload> expected;
};

TEST(KorvelPayloadTest, GrammarTable) {
    auto p = [](char d, int vt, std::string_view v) {
        return std::optional<KorvelPayload>(
            KorvelPayload{static_cast<std::uint8_t>(d), static_cast<ValueType>(vt), v});
    };
    const std::optional<KorvelPayload> none;
    // Layout read as d|type|x|value|. d is the first byte, and the next byte is skipped whatever
    // it is. The type is an optional sign and digits reduced to 8 bits, followed by one more
    // skipped byte. The third field runs to the next '|', and the value runs to the next '|' or
    // the end, untrimmed. Wrap examples: -251 gives 256 - 251 = 5, 261 gives 5, and -1 gives 255.
    // Each power of ten from 10^8 up is a multiple of 256, so 10^38 + 5 gives 5 and -(10^39 + 4)
    // gives 252. "9|4xyz|ab|cd" skips 'x' and reads "yz" as the third field, so the value is "ab".
    const PayloadCase cases[] = {
        {"9|4|x|123.4|", p('9', 4, "123.4")},
        {"9|+5|x|1|", p('9', 5, "1")},
        {"9|-251|x|1|", p('9', 5, "1")},
        {"9|261|x|1|", p('9', 5, "1")},
        {"9|0005|x|1|", p('9', 5, "1")},
        {"9|100000000000000000000000000000000000005|x|1|", p('9', 5, "1")},
        {"9|-1000000000000000000000000000000000000004|x|1|", p('9', 252, "1")},
        {"9|99999999999999999999|x|1|", p('9', 255, "1")},
        {"9|123456789012345678901234567890|x|1|", p('9', 210, "1")},
        {"9|-1|x|5|", p('9', 255, "5")},
        {"9|260|x|1|", p('9', 4, "1")},
        {"9|-252|x|1|", p('9', 4, "1")},
        {"9|4;x|1|", p('9', 4, "1")},
        {"9|4||7|", p('9', 4, "7")},
        {"9|4|x|7", p('9', 4, "7")},
        {"9|4|7|", p('9', 4, "")},
        {"9|4", p('9', 4, "")},
        {"9|4|", p('9', 4, "")},
        {"9|4|x|", p('9', 4, "")},
        {"9|4|x||", p('9', 4, "")},
        {"9|4|x|7|8|", p('9', 4, "7")},
        {"9x4|x|1|", p('9', 4, "1")},
        {" |4|x|1|", p(' ', 4, "1")},
        {"9|4|x| 12.5 |", p('9', 4, " 12.5 ")},
        {"9|4xyz|ab|cd", p('9', 4, "ab")},
        {"9|", none},
        {"9", none},
        {"", none},
        {"9| 4|x|1|", none},
        {"9|x4|x|1|", none},
        {"9|+-4|x|1|", none},
        {"9|-|x|1|", none},
        {"9|+", none},
    };
    // Presence must agree both ways; the fields are compared only when both results have them.
    for (const auto& c : cases) {
        const auto got = readKorvelPayload(c.payload);
        EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.payload;
        if (got && c.expected) {
            EXPECT_EQ(got->d, c.expected->d) << c.payload;
            EXPECT_EQ(int(got->vt), int(c.expected->vt)) << c.payload;
            EXPECT_EQ(got->v, c.expected->v) << c.payload;
        }
    }
}

// ---- recognization

struct RecognitionCase {
    std::string name;
    std::string text;
    RecognizedLines expected;
};

TEST(RecognizationTest, LinesAndKinds) {
    // Lines split at each byte below 0x20 and empty ones are dropped. A line needs its four-byte
    // code at its very start. 0110 keeps the rest raw, while 0722 and 0723 keep only takeDigits of
    // it. 2210KORVEL:, in capitals and with the colon, keeps its payload even when that will not
    // parse. Markers and unknown codes yield nothing.
    const RecognitionCase cases[] = {
        {"empty", "", {}},
        {"markers only", "&&\n!!\n", {}},
        {"the four kinds",
         lines({"&&", "0110987.6", "0722045.5", "072330", "2210KORVEL:8|5|x|12.5|", "!!"}),
         {{RecognizedAsZab, "987.6"},
          {RecognizedAsOtkl0, "045"},
          {RecognizedAsOtklDelta, "30"},
          {RecognizedAsKorvel, "8|5|x|12.5|"}}},
        {"shorter than 4 bytes", "011\n", {}},
        {"space before the code", " 0110 12\n", {}},
        {"prefix in small letters", "2210korvel:9|4|x|1|\n", {}},
        {"prefix cut short", "2210KORVEL\n", {}},
        {"other item codes", "0111abc\n1984x\n22102\n", {}},
        {"short payload is still a KORVEL line", "2210KORVEL:9|\n", {{RecognizedAsKorvel, "9|"}}},
        {"empty payload", "2210KORVEL:\n", {{RecognizedAsKorvel, ""}}},
        {"code alone",
         "0110\n0723\n0722\n",
         {{RecognizedAsZab, ""}, {RecognizedAsOtklDelta, "0"}, {RecognizedAsOtkl0, "0"}}},
        {"values are not trimmed", "0110 987.6 \n", {{RecognizedAsZab, " 987.6 "}}},
        {"no separator after the last line", "0110abc", {{RecognizedAsZab, "abc"}}},
        {"CR LF and runs of separators",
         "\r\n\n\x01"
         "0110a\r\n\r\n\t0722045\x1f\x1f",
         {{RecognizedAsZab, "a"}, {RecognizedAsOtkl0, "045"}}},
        {"a byte below 0x20 ends the line", "0110 98\t7\n", {{RecognizedAsZab, " 98"}}},
        {"bytes above 0x7E are line bytes", "0110\x80\xff.\n", {{RecognizedAsZab, "\x80\xff."}}},
        {"0x7F is a line byte",
         "0110\x7f"
         "1\n",
         {{RecognizedAsZab,
           "\x7f"
           "1"}}},
        {"line order kept", "0110a\n0110b\n", {{RecognizedAsZab, "a"}, {RecognizedAsZab, "b"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(recognization(c.text), c.expected) << c.name;
}

TEST(RecognizationTest, ViewsPointIntoTheFrameText) {
    const std::string text = "0110abc\n2210KORVEL:9|4|x|1|\n";
    // The texts are views into the frame text, not copies, so that text must outlive them.
    for (const RecognizedLine& l : recognization(text)) {
        EXPECT_GE(l.text.data(), text.data());
        EXPECT_LE(l.text.data() + l.text.size(), text.data() + text.size());
    }
}

TEST(RecognizationTest, LineLoopAppendsToTheAccumulator) {
    const RecognizedLines acc{{RecognizedAsZab, "old"}};
    const RecognizedLines expected{{RecognizedAsZab, "old"}, {RecognizedAsOtkl0, "1"}};
    // Lines found in the text come after those already in the accumulator.
    EXPECT_EQ(lineLoop("07221\n", acc), expected);
}

// ---- updateInfo

struct UpdateCase {
    std::string name;
    std::string text;
    std::function<void(CurInfo&)> expect;  // turns the input record into the expected one
};

// Each case edits a copy of the input into the expected record. The input is also compared with a
// copy taken before the call, so updateInfo must return a new record and leave its argument as it
// was.
void runUpdateCases(const CurInfo& input, const std::vector<UpdateCase>& cases) {
    for (const UpdateCase& c : cases) {
        CurInfo expected = input;
        c.expect(expected);
        const CurInfo before = input;
        EXPECT_EQ(updateInfo(c.text, T, input), expected) << c.name;
        EXPECT_EQ(input, before) << c.name << ": the input record changed";
    }
}

TEST(UpdateInfoTest, FirstWorkedExample) {
    runUpdateCases(baseInfo(), {{"depth, sector, zenith and azimuth",
                                 lines({"&&", "0110987.6", "0722045.5", "072330",
                                        "2210KORVEL:8|5|x|12.5|", "2210KORVEL:7|6|x|187.3|", "!!"}),
                                 [](CurInfo& e) {
                                     // KORVEL type 5 sets the zenith and 6 the azimuth, each
                                     // stamped T with its designator, and both are also appended
                                     // to the recent items in line order; 0722045.5 gives "045"
                                     // and 072330 gives "30".
                                     e.zaboy = "987.6";
                                     e.otkl0 = "045";
                                     e.otklDelta = "30";
                                     e.zen = param(T, '8', "12.5");
                                     e.az = param(T, '7', "187.3");
                                     e.itms = {KorvelItem{vtZen, e.zen}, KorvelItem{vtAz, e.az}};
                                 }}});
}

TEST(UpdateInfoTest, SecondWorkedExample) {
    const CurInfo full = fullInfo();
    runUpdateCases(full,
                   {{"two toolface readings onto full lists",
                     lines({"2210KORVEL:9|4|x|+15|", "2210KORVEL:3|260|x|-20|"}), [&](CurInfo& e) {
                         // Both lines are toolface readings, since 260 wraps to 4. Each shifts the
                         // readings down one, so the later line is newest at incl[0] and the two
                         // oldest, R19 and R20, fall off. The recent list drops its two oldest
                         // entries and gains both readings as vtOtkl, in line order.
                         e.incl[0] = param(T, '3', "-20");
                         e.incl[1] = param(T, '9', "+15");
                         for (int i = 2; i < inclinCnt; ++i) e.incl[i] = full.incl[i - 2];
                         e.itms.erase(e.itms.begin(), e.itms.begin() + 2);
                         e.itms.push_back(KorvelItem{vtOtkl, param(T, '9', "+15")});
                         e.itms.push_back(KorvelItem{vtOtkl, param(T, '3', "-20")});
                     }}});
}

TEST(UpdateInfoTest, LinesThatChangeNothing) {
    const auto same = [](CurInfo&) {};
    // Each line is ignored by updateInfo: too short, a space before the code, small letters, a
    // payload that does not parse, or a type that it neither stores nor lists (3, 255 from -1, 17,
    // 43).
    const std::vector<std::string> inert = {
        "011",
        " 0110 12",
        "2210korvel:9|4|x|1|",
        "2210KORVEL:9|",
        "2210KORVEL:9| 4|x|1|",
        "2210KORVEL:9|x4|x|1|",
        "2210KORVEL:9|3|x|77|",
        "2210KORVEL:9|-1|x|5|",
        "2210KORVEL:9|17|x|5|",
        "2210KORVEL:9|43|x|5|",
        "2210KORVEL:",
        "9999anything",
    };
    std::vector<UpdateCase> cases;
    // Each line sits between markers; the same cases run on the empty and on the full record.
    for (const std::string& l : inert) cases.push_back({l, lines({"&&", l, "!!"}), same});
    cases.push_back({"empty frame text", "", same});
    cases.push_back({"markers only", "&&\n!!\n", same});
    cases.push_back({"separators only", "\n\r\n\x01\x1f", same});
    runUpdateCases(baseInfo(), cases);
    runUpdateCases(fullInfo(), cases);
}

TEST(UpdateInfoTest, EdgeCases) {
    std::vector<std::string> seven;
    // 25 lines of type 7 and 23 of type 4, more than the lists hold, to show which ones are kept.
    for (int i = 1; i <= 25; ++i) seven.push_back("2210KORVEL:5|7|x|" + std::to_string(i) + "|");
    std::vector<std::string> toolface;
    for (int i = 1; i <= 23; ++i) toolface.push_back("2210KORVEL:5|4|x|" + std::to_string(i) + "|");

    const std::vector<UpdateCase> cases = {
        {"code alone sets the empty value or zero", lines({"0723", "0110"}),
         [](CurInfo& e) {
             // 0723 alone gives "0" through takeDigits, while 0110 alone gives the empty value.
             e.otklDelta = "0";
             e.zaboy = "";
         }},
        {"values are not trimmed", lines({"0110 987.6", "2210KORVEL:8|5|x| 12.5 |"}),
         [](CurInfo& e) {
             e.zaboy = " 987.6";
             e.zen = param(T, '8', " 12.5 ");
             e.itms.push_back(KorvelItem{vtZen, e.zen});
         }},
        {"otkl0 nothing", lines({"0722"}), [](CurInfo& e) { e.otkl0 = "0"; }},
        {"otkl0 space", lines({"0722 45"}), [](CurInfo& e) { e.otkl0 = "0"; }},
        {"otkl0 plus", lines({"0722+45"}), [](CurInfo& e) { e.otkl0 = "0"; }},
        {"otkl0 minus", lines({"0722-12"}), [](CurInfo& e) { e.otkl0 = "0"; }},
        {"otkl0 decimal", lines({"0722045.5"}), [](CurInfo& e) { e.otkl0 = "045"; }},
        {"the later line wins", lines({"072210", "0722020", "0110a", "0110b"}),
         [](CurInfo& e) {
             // Lines with the same code overwrite in order: 072210 then 0722020 leave "020".
             e.otkl0 = "020";
             e.zaboy = "b";
         }},
        {"the last zenith and azimuth win",
         lines({"2210KORVEL:1|5|x|10|", "2210KORVEL:2|6|x|20|", "2210KORVEL:3|5|x|11|",
                "2210KORVEL:4|6|x|21|"}),
         [](CurInfo& e) {
             e.zen = param(T, '3', "11");
             e.az = param(T, '4', "21");
             // Only the fields keep the last values; every zenith and azimuth line still enters
             // the recent list in order.
             e.itms = {KorvelItem{vtZen, param(T, '1', "10")},
                       KorvelItem{vtAz, param(T, '2', "20")}, KorvelItem{vtZen, e.zen},
                       KorvelItem{vtAz, e.az}};
         }},
        {"25 items keep the last 20 in line order", lines(seven),
         [](CurInfo& e) {
             // Type 7 lines are expected as vtTemper items; of 25, only 6 to 25 remain, oldest
             // first.
             e.itms.clear();
             for (int i = 6; i <= 25; ++i)
                 e.itms.push_back(KorvelItem{vtTemper, param(T, '5', std::to_string(i))});
         }},
        {"23 toolface readings: the last 20, newest first", lines(toolface),
         [](CurInfo& e) {
             // incl[i] holds 23 - i, newest first, and the recent list keeps readings 4 to 23.
             for (int i = 0; i < inclinCnt; ++i) e.incl[i] = param(T, '5', std::to_string(23 - i));
             e.itms.clear();
             for (int i = 4; i <= 23; ++i)
                 e.itms.push_back(KorvelItem{vtOtkl, param(T, '5', std::to_string(i))});
         }},
        {"only codes of the recent list enter it",
         lines({"2210KORVEL:1|0|x|a|", "2210KORVEL:1|17|x|b|", "2210KORVEL:1|28|x|c|",
                "2210KORVEL:1|30|x|d|", "2210KORVEL:1|42|x|e|"}),
         [](CurInfo& e) {
             // Types 0, 28 and 42 enter the list, 28 as a bare number; 17 and 30 leave no trace.
             e.itms.push_back(KorvelItem{vtSynhr, param(T, '1', "a")});
             e.itms.push_back(KorvelItem{28, param(T, '1', "c")});
             e.itms.push_back(KorvelItem{vtMovingCode, param(T, '1', "e")});
         }},
        {"empty value still counts", lines({"2210KORVEL:9|4|7|"}),
         [](CurInfo& e) {
             // A toolface line whose value is empty (its third field is "7") still shifts the
             // readings and enters the list.
             for (int i = inclinCnt - 1; i > 0; --i) e.incl[i] = e.incl[i - 1];
             e.incl[0] = param(T, '9', "");
             e.itms.push_back(KorvelItem{vtOtkl, e.incl[0]});
         }},
        {"a bad line among good ones is skipped", lines({"0110a", "2210KORVEL:9|x|x|1|", "0723 7"}),
         [](CurInfo& e) {
             // The type "x" makes the middle line unparseable, and the space in "0723 7" gives
             // "0".
             e.zaboy = "a";
             e.otklDelta = "0";
         }},
    };
    runUpdateCases(baseInfo(), cases);
}

TEST(UpdateInfoTest, SeparatorsDoNotMatter) {
    const std::vector<std::string> ls = {
        "&&", "0110987.6", "0722045", "2210KORVEL:8|5|x|12.5|", "2210KORVEL:9|4|x|3|", "!!"};
    // Reference result with line feeds; each variant also opens with its separator, so leading
    // separators are covered too.
    const CurInfo byLf = updateInfo(lines(ls), T, baseInfo());
    const std::vector<std::string> separators = {"\r\n", "\n\n\n", "\x01", "\x1f\r", "\t"};
    for (const std::string& sep : separators) {
        std::string text = sep;
        for (const std::string& l : ls) text += l + sep;
        EXPECT_EQ(updateInfo(text, T, baseInfo()), byLf) << "separator of " << sep.size();
    }
}

TEST(UpdateInfoTest, RecordSharesNothingWithTheFrameText) {
    // The last value is longer than the small-string buffer of common standard libraries, so it
    // cannot sit inside the string object itself.
    std::string text = lines({"0110987.6", "0722045", "072330", "2210KORVEL:8|5|x|12.5|",
                              "2210KORVEL:7|6|x|187.3|", "2210KORVEL:9|4|x|3.1415926535897932|",
                              "2210KORVEL:9|7|x|a-value-longer-than-a-short-string|"});
    const CurInfo got = updateInfo(text, T, baseInfo());
    const CurInfo copy = got;
    // Overwriting, clearing and releasing the text would show in the record if any value still
    // viewed it.
    std::fill(text.begin(), text.end(), '#');
    text.clear();
    text.shrink_to_fit();
    EXPECT_EQ(got, copy);
    EXPECT_EQ(got.itms.back().p.v, "a-value-longer-than-a-short-string");
}

TEST(UpdateInfoTest, FoldsAcrossCallsLikeOneText) {
    // Applying two frame texts one after the other equals one text with both, when they carry
    // the same time stamp.
    const std::string a = lines({"2210KORVEL:1|4|x|a|", "0110x", "2210KORVEL:1|9|x|b|"});
    // Both texts append to a full record and both shift the toolface readings, so the order of
    // those shifts must come out the same either way.
    const std::string b = lines({"2210KORVEL:2|4|x|c|", "0722 1", "2210KORVEL:2|5|x|d|"});
    const CurInfo full = fullInfo();
    EXPECT_EQ(updateInfo(b, T, updateInfo(a, T, full)), updateInfo(a + b, T, full));
}

}  // namespace
}  // namespace korvel
