#include "core/config.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace korvel {
namespace {

std::string doc(const std::string& attrs, const std::string& body = "") {
    if (body.empty()) return "<?xml version=\"1.0\"?>\n<KorvelHTTP " + attrs + "/>\n";
    return "<?xml version=\"1.0\"?>\n<KorvelHTTP " + attrs + ">" + body + "</KorvelHTTP>\n";
}

const std::string kStd = R"(HTTP_port="80" KorvelHost="127.0.0.1" KorvelPort="5021")";

struct ReadCase {
    const char* what;
    std::string document;
    std::optional<ProgCfg> expected;  // nullopt: the file yields no record
};

ProgCfg cfgOf(int http, const char* host, int src) {
    return ProgCfg{http, host, src, ""};
}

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
        {"less-than in value", doc(R"(HTTP_port="80" KorvelHost="a<b" KorvelPort="1")"),
         std::nullopt},
        {"text outside root", doc(kStd) + "junk", std::nullopt},
        {"empty file", "", std::nullopt},
        {"not xml", "HTTP_port=80", std::nullopt},
        {"nul byte", doc(kStd) + std::string(1, '\0') + "<x>", std::nullopt},
    };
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

TEST(ConfigTest, DiagnosticNamesFileAndFault) {
    try {
        xpProgCfgRead(doc(R"(HTTP_port="80" KorvelHost="h")"));
        FAIL();
    } catch (const ConfigError& e) {
        EXPECT_STREQ(e.what(), "KorvelHTTP.config.xml: attribute \"KorvelPort\" is missing");
    }
}

TEST(ConfigTest, WrittenDefaultReadsBackAndIsIndented) {
    const std::string text = xpProgCfgWrite(defaultProgCfg);
    EXPECT_EQ(xpProgCfgRead(text), defaultProgCfg);
    EXPECT_NE(
        text.find("<KorvelHTTP HTTP_port=\"80\" KorvelHost=\"127.0.0.1\" KorvelPort=\"5021\""),
        std::string::npos)
        << text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    const ProgCfg negative{-5, "rig", 70000, "0.6"};
    EXPECT_EQ(xpProgCfgRead(xpProgCfgWrite(negative)), (ProgCfg{-5, "rig", 70000, ""}));
}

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
