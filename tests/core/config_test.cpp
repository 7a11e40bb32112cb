/*
 * Tests the configuration reader and writer. xpProgCfgRead takes a document whose single
 * KorvelHTTP root carries exactly HTTP_port, KorvelHost and KorvelPort, and either returns a
 * ProgCfg or throws ConfigError. The cases cover number syntax, XML structure, entities, and UTF-8
 * and UTF-16 encodings. Diagnostics are checked to be one-line messages that begin with the file
 * name and escape control and invalid bytes. The writer's output is read back, and cfgFilePathIn
 * is checked for how it joins a directory and the file name.
 */
#include "core/config.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/text_utf.hpp"

namespace korvel {
namespace {

// With an empty body the root is written self-closing, so these cases cannot give a start and end
// tag with nothing between them; any non-empty body goes between the tags.
std::string doc(const std::string& attrs, const std::string& body = "") {
    if (body.empty()) return "<?xml version=\"1.0\"?>\n<KorvelHTTP " + attrs + "/>\n";
    return "<?xml version=\"1.0\"?>\n<KorvelHTTP " + attrs + ">" + body + "</KorvelHTTP>\n";
}

// Holds the three required attributes with the default values; cases append to it to make a fourth
// or repeated attribute.
const std::string kStd = R"(HTTP_port="80" KorvelHost="127.0.0.1" KorvelPort="5021")";

// A UTF-8 text as UTF-16 bytes in the given order, without a byte-order mark.
std::string utf16Bytes(const std::string& utf8, bool bigEndian) {
    // Each UTF-16 code unit from toUtf16 becomes two bytes, so a character outside the Basic
    // Multilingual Plane yields a surrogate pair and four bytes; the code unit 0x0041, for
    // instance, gives 00 41 big-endian and 41 00 little-endian.
    std::string out;
    for (const char16_t u : toUtf16(utf8)) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// The marks are prepended apart from utf16Bytes, which writes none, so cases can also give a bad
// tail or no mark; the last read case shows that unmarked UTF-16 is rejected.
const std::string kBomLe = "\xFF\xFE", kBomBe = "\xFE\xFF";
// A document written by an editor that saves "Unicode": its declaration names UTF-16, and the
// host holds Cyrillic letters and a character beyond the Basic Multilingual Plane.
const std::string kWideHost = "Корвела-\xF0\x9F\x9B\xA2";
// Built in UTF-8 and converted whole, declaration included, so the accepted cases show that the
// UTF-16 declaration and CRLF line ends are taken and that the host comes back as the same UTF-8
// text.
const std::string kWideDoc =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<KorvelHTTP HTTP_port=\"8080\" KorvelHost=\"" +
    kWideHost + "\" KorvelPort=\"5021\"/>\r\n";

struct ReadCase {
    const char* what;
    std::string document;
    std::optional<ProgCfg> expected;  // nullopt: the file yields no record
};

// The fourth field is always empty here: the write-read test shows that a value written there is
// not read back.
ProgCfg cfgOf(int http, const char* host, int src) {
    return ProgCfg{http, host, src, ""};
}

// Ports are read as signed 32-bit integers with no range check, so a sign, leading zeros, negative
// values and values above 65535 pass, and repeated signs are taken: "--5" gives 5 and "-+-3" gives
// 3. White space, a fraction, hexadecimal or a value beyond int32 rejects the file. So does any
// root content other than white space, including a comment, though a comment outside the root is
// accepted.
TEST(ConfigTest, ReadsOrRejectsEachKindOfFile) {
    const ReadCase cases[] = {
        {"defaults", doc(kStd), cfgOf(80, "127.0.0.1", 5021)},
        {"any attribute order", doc(R"(KorvelPort="7" KorvelHost="rig-pc" HTTP_port="8080")"),
         cfgOf(8080, "rig-pc", 7)},
        {"white space content", doc(kStd, "\n    \n  "), cfgOf(80, "127.0.0.1", 5021)},
        {"comment beside the root", "<!-- rig -->" + doc(kStd) + "<!-- end -->",
         cfgOf(80, "127.0.0.1", 5021)},
        {"no declaration", "<KorvelHTTP " + kStd + "/>", cfgOf(80, "127.0.0.1", 5021)},
        {"plus sign", doc(R"(HTTP_port="+8080" KorvelHost="h" KorvelPort="1")"),
         cfgOf(8080, "h", 1)},
        {"leading zeros", doc(R"(HTTP_port="0080" KorvelHost="h" KorvelPort="1")"),
         cfgOf(80, "h", 1)},
        {"negative", doc(R"(HTTP_port="-1" KorvelHost="h" KorvelPort="1")"), cfgOf(-1, "h", 1)},
        {"double minus", doc(R"(HTTP_port="--5" KorvelHost="h" KorvelPort="-+-3")"),
         cfgOf(5, "h", 3)},
        {"above 65535", doc(R"(HTTP_port="70000" KorvelHost="h" KorvelPort="1")"),
         cfgOf(70000, "h", 1)},
        {"int32 bounds", doc(R"(HTTP_port="2147483647" KorvelHost="h" KorvelPort="-2147483648")"),
         cfgOf(2147483647, "h", -2147483647 - 1)},
        {"entities in host",
         doc(R"(HTTP_port="1" KorvelHost="a&amp;b&#x41;&#66;&quot;" KorvelPort="1")"),
         cfgOf(1, "a&bAB\"", 1)},
        {"host kept as written", doc(R"(HTTP_port="1" KorvelHost=" rig pc " KorvelPort="1")"),
         cfgOf(1, " rig pc ", 1)},
        {"space before port", doc(R"(HTTP_port=" 80" KorvelHost="h" KorvelPort="1")"),
         std::nullopt},
        {"space after port", doc(R"(HTTP_port="80 " KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"fraction", doc(R"(HTTP_port="80.0" KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"hexadecimal", doc(R"(HTTP_port="0x50" KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"signs alone", doc(R"(HTTP_port="-" KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"beyond int32", doc(R"(HTTP_port="2147483648" KorvelHost="h" KorvelPort="1")"),
         std::nullopt},
        {"far beyond int32",
         doc(R"(HTTP_port="99999999999999999999" KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"port missing", doc(R"(HTTP_port="80" KorvelHost="h")"), std::nullopt},
        {"empty host", doc(R"(HTTP_port="80" KorvelHost="" KorvelPort="1")"), std::nullopt},
        {"empty port", doc(R"(HTTP_port="" KorvelHost="h" KorvelPort="1")"), std::nullopt},
        {"fourth attribute", doc(kStd + R"( Extra="1")"), std::nullopt},
        {"attribute twice", doc(kStd + R"( KorvelPort="1")"), std::nullopt},
        {"child element", doc(kStd, "<x/>"), std::nullopt},
        {"text content", doc(kStd, "hello"), std::nullopt},
        {"cdata content", doc(kStd, "<![CDATA[ ]]>"), std::nullopt},
        {"root in other case", "<korvelhttp " + kStd + "/>", std::nullopt},
        {"other root", "<Config " + kStd + "/>", std::nullopt},
        {"two roots", doc(kStd) + "<KorvelHTTP " + kStd + "/>", std::nullopt},
        {"mismatched end tag", "<KorvelHTTP " + kStd + "></Korvel>", std::nullopt},
        {"unclosed", "<KorvelHTTP " + kStd + ">", std::nullopt},
        {"unknown entity", doc(R"(HTTP_port="80" KorvelHost="a&foo;" KorvelPort="1")"),
         std::nullopt},
        {"bare ampersand", doc(R"(HTTP_port="80" KorvelHost="a&b" KorvelPort="1")"), std::nullopt},
        {"hexadecimal digit in a decimal reference",
         doc(R"(HTTP_port="80" KorvelHost="a&#1A;" KorvelPort="1")"), std::nullopt},
        {"reference to NUL", doc(R"(HTTP_port="80" KorvelHost="a&#0;" KorvelPort="1")"),
         std::nullopt},
        {"reference to a surrogate", doc(R"(HTTP_port="80" KorvelHost="a&#xD800;" KorvelPort="1")"),
         std::nullopt},
        {"reference beyond Unicode",
         doc(R"(HTTP_port="80" KorvelHost="a&#x110000;" KorvelPort="1")"), std::nullopt},
        {"less-than in value", doc(R"(HTTP_port="80" KorvelHost="a<b" KorvelPort="1")"),
         std::nullopt},
        {"text outside root", doc(kStd) + "junk", std::nullopt},
        {"empty file", "", std::nullopt},
        {"not xml", "HTTP_port=80", std::nullopt},
        {"nul byte", doc(kStd) + std::string(1, '\0') + "<x>", std::nullopt},
        {"comment inside", doc(kStd, "<!-- rig -->"), std::nullopt},
        {"comment among white space", doc(kStd, "\n  <!-- rig -->\n"), std::nullopt},
        {"processing instruction inside", doc(kStd, "<?rig x?>"), std::nullopt},
        {"utf-8 byte-order mark", "\xEF\xBB\xBF" + doc(kStd), cfgOf(80, "127.0.0.1", 5021)},
        {"utf-16 le with its mark", kBomLe + utf16Bytes(kWideDoc, false),
         cfgOf(8080, kWideHost.c_str(), 5021)},
        {"utf-16 be with its mark", kBomBe + utf16Bytes(kWideDoc, true),
         cfgOf(8080, kWideHost.c_str(), 5021)},
        {"utf-16 le, odd length", kBomLe + utf16Bytes(kWideDoc, false) + "\n", std::nullopt},
        {"utf-16 be, odd length", kBomBe + utf16Bytes(kWideDoc, true).substr(1), std::nullopt},
        {"utf-16, lone high surrogate",
         kBomLe + utf16Bytes(doc(kStd), false) + std::string("\x3D\xD8", 2), std::nullopt},
        {"utf-16, lone low surrogate",
         kBomBe + std::string("\xDC\x01", 2) + utf16Bytes(doc(kStd), true), std::nullopt},
        {"utf-16, nul character", kBomLe + utf16Bytes(doc(kStd), false) + std::string(2, '\0'),
         std::nullopt},
        {"utf-16 without a mark", utf16Bytes(doc(kStd), false), std::nullopt},
    };
    // A wrongly rejected file is reported with its label and message instead of ending the loop; a
    // rejected file must throw ConfigError itself.
    for (const auto& c : cases) {
        if (c.expected) {
            try {
                EXPECT_EQ(xpProgCfgRead(c.document), *c.expected) << c.what;
            } catch (const ConfigError& e) {
                ADD_FAILURE() << c.what << ": " << e.what();
            }
        } else {
            EXPECT_THROW(xpProgCfgRead(c.document), ConfigError) << c.what;
        }
    }
}

TEST(ConfigTest, DiagnosticIsOneLineNamingFileAndFault) {
    const std::pair<std::string, std::string> cases[] = {
        {doc(R"(HTTP_port="80" KorvelHost="h")"), R"(attribute "KorvelPort" is missing)"},
        {doc(R"(HTTP_port="1&#10;2" KorvelHost="h" KorvelPort="1")"),
         R"(attribute "HTTP_port" is not an integer: "1\n2")"},
        {doc(R"(HTTP_port="80" KorvelHost="h" KorvelPort="&#13;&#9;&#x7F;")"),
         R"(attribute "KorvelPort" is not an integer: "\r\t\x7F")"},
        {doc(R"(HTTP_port="8&#x85;0&#x2028;&#x2029;" KorvelHost="h" KorvelPort="1")"),
         R"(attribute "HTTP_port" is not an integer: "8\u00850\u2028\u2029")"},
        {doc(R"(HTTP_port="C:\8&quot;0" KorvelHost="h" KorvelPort="1")"),
         R"(attribute "HTTP_port" is not an integer: "C:\\8\"0")"},
        {doc("HTTP_port=\"\xD0\x97\xFF\xD0\" KorvelHost=\"h\" KorvelPort=\"1\""),
         "attribute \"HTTP_port\" is not an integer: \"\xD0\x97\\xFF\\xD0\""},
        {"<Korvel\x0B\x1D/>", R"(the root element is "Korvel\x0B\x1D", not "KorvelHTTP")"},
        {doc(kStd + " K\x0C=\"1\""), R"(unexpected attribute "K\x0C")"},
        {doc(kStd, "<!--\n-->"), R"(element "KorvelHTTP" holds a comment)"},
        {doc(kStd, "<?rig\n?>"), R"(element "KorvelHTTP" holds a processing instruction)"},
        {kBomLe + "<\0", "not well-formed UTF-16: an odd number of bytes"},
        {kBomLe + std::string("\0\xDC", 2), "not well-formed UTF-16: a lone surrogate"},
    };
    // A document read without throwing fails, reported by its expected fault; only ConfigError is
    // caught, and its whole text must match.
    for (const auto& [document, fault] : cases) {
        try {
            xpProgCfgRead(document);
            ADD_FAILURE() << fault;
        } catch (const ConfigError& e) {
            EXPECT_EQ(e.what(), "KorvelHTTP.config.xml: " + fault);
        }
    }
}

// The written default reads back equal, carries its attributes in the order HTTP_port, KorvelHost,
// KorvelPort, and holds at least one line break.
TEST(ConfigTest, WrittenDefaultReadsBackAndIsIndented) {
    const std::string text = xpProgCfgWrite(defaultProgCfg);
    EXPECT_EQ(xpProgCfgRead(text), defaultProgCfg);
    EXPECT_NE(
        text.find("<KorvelHTTP HTTP_port=\"80\" KorvelHost=\"127.0.0.1\" KorvelPort=\"5021\""),
        std::string::npos)
        << text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    // Negative and out-of-range ports survive a write and read unchanged, while the fourth field,
    // written as "0.6", reads back empty.
    const ProgCfg negative{-5, "rig", 70000, "0.6"};
    EXPECT_EQ(xpProgCfgRead(xpProgCfgWrite(negative)), (ProgCfg{-5, "rig", 70000, ""}));
}

// The file name is appended after one separator whatever the directory ends with, so a root
// directory gives a doubled separator.
TEST(ConfigTest, PathJoinsDirectoryAsItIs) {
#ifdef _WIN32
    EXPECT_EQ(cfgFilePathIn("C:\\data"), "C:\\data\\KorvelHTTP.config.xml");
    EXPECT_EQ(cfgFilePathIn("C:\\"), "C:\\\\KorvelHTTP.config.xml");
#else
    EXPECT_EQ(cfgFilePathIn("/data"), "/data/KorvelHTTP.config.xml");
    EXPECT_EQ(cfgFilePathIn("/"), "//KorvelHTTP.config.xml");
#endif
}

}  // namespace
}  // namespace korvel
