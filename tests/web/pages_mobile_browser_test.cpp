// The mobile-browser test: tables of User-Agent cases (one of them a file of real ones) and
// one of expressions that both builds run; on POSIX systems each case is also checked against
// the system's regcomp and regexec with the same flags, and so are many texts made of the
// pattern's pieces.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "web/pages/mobile_browser.hpp"
#include "web/pages/pages.hpp"
#include "web/pages/posix_regex.hpp"

#ifndef _WIN32
#include <regex.h>
#endif

namespace korvel {
namespace {

#ifndef _WIN32
// The system's matcher with REG_EXTENDED | REG_NEWLINE, on each stretch between NUL bytes.
bool regexecFinds(const std::string& pattern, std::string_view bytes) {
    regex_t re;
    if (regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NEWLINE) != 0)
        throw std::invalid_argument(pattern);
    bool found = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = bytes.find('\0', start);
        const std::string piece(bytes.substr(start, end - start));
        found = found || regexec(&re, piece.c_str(), 0, nullptr, 0) == 0;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    regfree(&re);
    return found;
}
#endif

struct AgentCase {
    const char* what;
    std::string agent;
    bool mobile;
};

// A failed case is named by what it is, not by its bytes.
void PrintTo(const AgentCase& c, std::ostream* os) {
    *os << c.what;
}

std::string bytes(const char* text, std::size_t n) {
    return std::string(text, n);
}

const AgentCase agentCases[] = {
    // Real browsers.
    {"Chrome on Windows",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.0.0 Safari/537.36",
     false},
    {"Firefox on Windows",
     "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:121.0) Gecko/20100101 Firefox/121.0", false},
    {"Firefox on Linux", "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0",
     false},
    {"Internet Explorer 11", "Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko",
     false},
    {"Safari on macOS",
     "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/17.1 Safari/605.1.15",
     false},
    {"curl", "curl/7.88.1", false},
    {"Chrome on Android",
     "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/120.0.0.0 Mobile Safari/537.36",
     true},
    {"Safari on iPhone",
     "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
     "Gecko) Version/17.1 Mobile/15E148 Safari/604.1",
     true},
    {"Safari on iPad (older)",
     "Mozilla/5.0 (iPad; CPU OS 12_2 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
     "Version/12.1 Safari/605.1.15",
     true},
    {"Windows Phone",
     "Mozilla/5.0 (compatible; MSIE 10.0; Windows Phone 8.0; Trident/6.0; IEMobile/10.0; ARM; "
     "Touch; NOKIA; Lumia 920)",
     true},
    {"BlackBerry 10",
     "Mozilla/5.0 (BB10; Touch) AppleWebKit/537.10+ (KHTML, like Gecko) Version/10.0.9.2372 "
     "Mobile Safari/537.10+",
     true},
    {"Opera Mini on J2ME",
     "Opera/9.80 (J2ME/MIDP; Opera Mini/9.80 (S60; SymbOS; Opera Mobi/23.348; U; en) Presto/2.5.25 "
     "Version/10.54",
     true},
    {"Nokia S60",
     "Mozilla/5.0 (SymbianOS/9.2; U; Series60/3.1 NokiaN95/11.0.026; Profile/MIDP-2.0 "
     "Configuration/CLDC-1.1) AppleWebKit/413 (KHTML, like Gecko) Safari/413",
     true},
    // Single alternatives and their case.
    {"Android", "Android", true},
    {"android in lower case only", "Mozilla/5.0 (Linux; android 10)", false},
    {"Mobile", "xMobilex", true},
    {"mobile in lower case", "mobile", false},
    {"palm in lower case", "palmtop", true},
    {"Palm capitalised", "Palm", false},
    {"rim tablet os", "RIM Tablet OS", false},
    {"rim tablet os as written", "rim tablet os", true},
    {"SYB- needs a digit", "SYB-", false},
    {"SYB- with digits", "SYB-1234", true},
    {"WCE;", "WCE;", true},
    {"WCE without the semicolon", "WCE", false},
    {"J2ME without the slash", "J2ME", false},
    {"Windows CE", "Windows CE", true},
    {"XBLWP7", "XBLWP7", true},
    {"BREW", "BREW", true},
    // Alternatives that need a byte before the word: [^\w] is any byte but a backslash or "w".
    {"iPad at the very start", "iPad; CPU OS", false},
    {"iPad after a space", " iPad", true},
    {"iPad after a w", "wiPad", false},
    {"iPad after W", "WiPad", true},
    {"iPad after a backslash", "\\iPad", false},
    {"iPad after a letter other than w", "xiPad", true},
    {"iPad after a digit", "7iPad", true},
    {"iPad after a byte above 0x7F", "\xC3\xA9iPad", true},
    {"iPad after a newline", "abc\niPad", false},
    {"iPad after a carriage return", "abc\riPad", true},
    {"iPod after a tab", "\tiPod", true},
    {"BB10 needs a byte after", " BB10", false},
    {"BB10 enclosed", "(BB10)", true},
    {"BB10 enclosed by w", "wBB10w", false},
    {"BB10 followed by a backslash", " BB10\\", false},
    {"S60 enclosed", ";S60;", true},
    {"MIDP enclosed", "/MIDP-", true},
    {"CLDC enclosed by backslashes", "\\CLDC\\", false},
    {"Bada enclosed", " Bada/", true},
    // "." matches any byte but a newline.
    {"iPhone then Mobile on one line", " iPhone 12 Mobile", true},
    {"iPhone then Mobile on the next line", " iPhone\nMobile", true},
    {"iPhone without Mobile", " iPhone OS", false},
    {"iPhone at the start", "iPhone", false},
    // A NUL byte hides nothing after it.
    {"Android after a NUL byte", bytes("abc\0Android", 11), true},
    {"iPad right after a NUL byte", bytes("abc\0iPad", 8), false},
    {"empty value", "", false},
};

class MobileAgentTest : public ::testing::TestWithParam<AgentCase> {};

TEST_P(MobileAgentTest, Matches) {
    EXPECT_EQ(matchesMobileAgent(GetParam().agent), GetParam().mobile) << GetParam().what;
#ifndef _WIN32
    EXPECT_EQ(regexecFinds(std::string(mobileAgentPattern), GetParam().agent), GetParam().mobile)
        << GetParam().what << " (regexec)";
#endif
    HttpRequestView request;
    request.headers = {{"User-Agent", GetParam().agent}};
    EXPECT_EQ(isMobileBrowser(request), GetParam().mobile) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Agents, MobileAgentTest, ::testing::ValuesIn(agentCases));

// The HTTP server's limit on a request's header, which holds its User-Agent too.
constexpr std::size_t headerLimit = 8 * 1024;

const std::string filler(8000, 'x');

// " iPhone" over and over, to at least `size` bytes.
std::string iPhones(std::size_t size) {
    std::string s;
    while (s.size() < size) s += " iPhone";
    return s;
}

// " iPhone" over and over for half of `size` bytes, then "M" over and over.
std::string iPhonesThenMs(std::size_t size) {
    std::string s = iPhones(size / 2);
    s.resize(size, 'M');
    return s;
}

const AgentCase longAgentCases[] = {
    {"iPhone, a long filler", " iPhone" + filler, false},
    {"iPhone, a long filler, Mobile", " iPhone" + filler + "Mobile", true},
    {"a long filler twice", filler + filler, false},
    {"iPad after a long filler", filler + " iPad", true},
    // from every " iPhone" the search runs to the end of the line and back
    {"iPhones", iPhones(headerLimit), false},
    {"iPhones, then Mobile", iPhones(headerLimit) + "Mobile", true},
    {"iPhones, then Mobile on the next line", iPhones(headerLimit) + "\nMobile", true},
    // the most work for the pattern: on the way back it also tries "Mobile" at every "M"
    {"iPhones then Ms", iPhonesThenMs(headerLimit), false},
    {"iPhones then Ms, then obile", iPhonesThenMs(headerLimit) + "obile", true},
    {"iPhones then Ms, then Mobile on the next line", iPhonesThenMs(headerLimit) + "\nMobile",
     true},
    // twice the header limit is still far from the number of steps after which Boost gives up
    {"iPhones, twice the header limit", iPhones(2 * headerLimit), false},
    {"iPhones then Ms, twice the header limit", iPhonesThenMs(2 * headerLimit), false},
};

INSTANTIATE_TEST_SUITE_P(LongAgents, MobileAgentTest, ::testing::ValuesIn(longAgentCases));

// The engine's reading of the POSIX extended syntax where engines differ: backslashes in
// bracket expressions, class shortcuts, bracket edge cases, newlines, case and high bytes.
struct RegexCase {
    const char* pattern;
    std::string text;
    bool found;
};

const RegexCase regexCases[] = {
    {R"([^\w]iPad)", R"(\iPad)", false},
    {R"([^\w]iPad)", "wiPad", false},
    {R"([^\w]iPad)", "WiPad", true},
    {R"([^\w]iPad)", " iPad", true},
    {R"([^\w]iPad)", "\niPad", false},
    {R"([\w])", "w", true},
    {R"([\w])", R"(\)", true},
    {R"([\w])", "a", false},
    {R"([\W])", "W", true},
    {R"([\W])", "a", false},
    {R"([\d])", "5", false},
    {R"([\d])", "d", true},
    {R"([\s])", " ", false},
    {R"([\s])", "s", true},
    {R"([\n])", "n", true},
    {R"([\n])", "\n", false},
    {R"([\]])", R"(\])", true},
    {R"([\]])", "]", false},
    {R"([\^])", "^", true},
    {R"([a\-z])", "b", true},  // a range from the backslash to "z"
    {R"([a\-z])", "-", false},
    {R"(a\.c)", "abc", false},
    {R"(a\.c)", "a.c", true},
    {"[]a]", "]", true},
    {"[^]a]", "]", false},
    {"[^]a]", "b", true},
    {"[a-]", "-", true},
    {"[!--]", ",", true},
    {"[[:digit:]]+", "7", true},
    {"[[:alpha:]]", "7", false},
    {"[0-9]", "\xD9", false},
    {"[^a]", "\xFF", true},
    {".", "\x80", true},
    {".", "\n", false},
    {"[^a]", "\n", false},
    {"a.b", "a\nb", false},
    {"^b", "a\nb", true},
    {"a$", "a\nb", true},
    {"x{2}", "xx", true},
    {"x{2}", "x", false},
    {"(ab)+c", "ababc", true},
    {"A", "a", false},
    {"a", "A", false},
    {"a|", "b", true},
    {"SYB-[0-9]+", "SYB-", false},
    {"b", std::string("a\0b", 3), true},
    {"^b", std::string("a\0b", 3), true},
};

TEST(PosixExtendedRegexTest, ReadsTheSyntaxAsPosixDoes) {
    for (const auto& c : regexCases) {
        SCOPED_TRACE(std::string(c.pattern) + " in \"" + c.text + "\"");
        EXPECT_EQ(PosixExtendedRegex(c.pattern).foundIn(c.text), c.found);
#ifndef _WIN32
        EXPECT_EQ(regexecFinds(c.pattern, c.text), c.found) << "regexec";
#endif
    }
}

TEST(PosixExtendedRegexTest, RefusesWhatDoesNotCompile) {
    for (const std::string& source : {std::string("(a"), std::string("[a"), std::string("a{2"),
                                      std::string("a\nb"), std::string("a\0b", 3)}) {
        EXPECT_THROW(PosixExtendedRegex{source}, std::invalid_argument) << source;
    }
}

TEST(MobileAgentPatternTest, SourceIsTheWholePattern) {
    EXPECT_EQ(mobileAgentPattern.size(), 362u);
    EXPECT_TRUE(mobileAgentPattern.starts_with("Android|blackberry|[^\\w]BB10[^\\w]|"));
    EXPECT_TRUE(mobileAgentPattern.ends_with("|[^\\w]Bada[^\\w]|BREW"));
    EXPECT_EQ(mobileAgentPattern.find("Windows Phone|WCE;|Windows Phone|XBLWP7"), 190u);
}

TEST(MobileBrowserTest, NoUserAgentHeaderCountsAsMobile) {
    EXPECT_TRUE(isMobileBrowser(HttpRequestView{}));
    HttpRequestView request;
    request.headers = {{"Accept", "text/html"}, {"X-User-Agent", "curl/8"}};
    EXPECT_TRUE(isMobileBrowser(request));
}

TEST(MobileBrowserTest, HeaderNameComparedWithoutCase) {
    for (const char* name : {"user-agent", "USER-AGENT", "User-agent"}) {
        HttpRequestView request;
        request.headers = {{name, "curl/8"}};
        EXPECT_FALSE(isMobileBrowser(request)) << name;
    }
}

TEST(MobileBrowserTest, SeveralHeaderLinesAreJoinedWithNothingBetween) {
    HttpRequestView request;
    request.headers = {{"User-Agent", "Andr"}, {"Accept", "*/*"}, {"user-agent", "oid"}};
    EXPECT_TRUE(isMobileBrowser(request));
    request.headers = {{"User-Agent", "w"}, {"User-Agent", "iPad"}};
    EXPECT_FALSE(isMobileBrowser(request));
}

TEST(MobileAgentPatternTest, AlternativesAreTheTextsBetweenBars) {
    // no group and no bracket expression holding a "|": the top-level alternatives are the
    // texts between the "|"
    EXPECT_EQ(mobileAgentPattern.find_first_of("()"), std::string_view::npos);
    for (std::size_t open = mobileAgentPattern.find('['); open != std::string_view::npos;
         open = mobileAgentPattern.find('[', open + 1)) {
        const std::size_t close = mobileAgentPattern.find(']', open + 2);
        EXPECT_EQ(mobileAgentPattern.substr(open, close - open).find('|'), std::string_view::npos);
    }
}

// Real User-Agent headers with their answers (tests/web/data/user_agents.tsv).
struct RealAgent {
    std::string what;
    std::string agent;
    bool mobile;
};

std::vector<RealAgent> readRealAgents() {
    const std::string path = std::string(KORVEL_TEST_DATA_DIR) + "/user_agents.tsv";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<RealAgent> agents;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) throw std::runtime_error("not three columns: " + line);
        const std::string answer = line.substr(0, tab1);
        if (answer != "mobile" && answer != "desktop")
            throw std::runtime_error("neither mobile nor desktop: " + line);
        agents.push_back(
            {line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1), answer == "mobile"});
    }
    return agents;
}

TEST(MobileAgentTableTest, RealUserAgentsGetTheirKnownAnswers) {
    const std::vector<RealAgent> agents = readRealAgents();
    ASSERT_EQ(agents.size(), 60u);
    int mobiles = 0;
    for (const auto& a : agents) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(matchesMobileAgent(a.agent), a.mobile);
#ifndef _WIN32
        EXPECT_EQ(regexecFinds(std::string(mobileAgentPattern), a.agent), a.mobile) << "regexec";
#endif
        HttpRequestView request;
        request.headers = {{"User-Agent", a.agent}};
        EXPECT_EQ(isMobileBrowser(request), a.mobile);
        EXPECT_EQ(isMobileBrowser(request), a.mobile) << "asked again";
        mobiles += a.mobile;
    }
    EXPECT_GT(mobiles, 20);
    EXPECT_GT(agents.size() - mobiles, 20u);
}

// The answers of recent User-Agents are kept: many more than are kept, asked over and over in
// turn, agents that differ only in their last byte, and agents too long to be kept.
TEST(MobileBrowserTest, RecentAnswersStayTheSearchsAnswers) {
    std::vector<std::pair<std::string, bool>> agents;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        agents.push_back({"Mozilla/5.0 (X11; Linux) x" + n + "iPad", true});
        agents.push_back({"Mozilla/5.0 (X11; Linux) w" + n + "iPad", true});
        agents.push_back({"Mozilla/5.0 (X11; Linux) " + n + "wiPad", false});
        agents.push_back({"Mozilla/5.0 (X11; Linux) " + n + "Mobil", false});
        agents.push_back({"Mozilla/5.0 (X11; Linux) " + n + "Mobile", true});
    }
    const std::string filler(600, 'x');
    agents.push_back({filler + " iPad", true});
    agents.push_back({filler + "wiPad", false});
    agents.push_back({std::string("curl/8\0Android", 14), true});
    agents.push_back({"curl/8", false});
    for (int round = 0; round < 3; ++round) {
        for (const auto& [agent, mobile] : agents) {
            HttpRequestView request;
            request.headers = {{"User-Agent", agent}};
            EXPECT_EQ(isMobileBrowser(request), mobile) << agent << " in round " << round;
        }
        // one agent asked again and again while the others come and go
        for (const auto& [agent, mobile] : agents) {
            HttpRequestView request;
            request.headers = {{"User-Agent", agent}};
            ASSERT_EQ(isMobileBrowser(request), mobile) << agent;
            request.headers = {{"User-Agent", agents[0].first}};
            ASSERT_TRUE(isMobileBrowser(request));
        }
    }
}

#ifndef _WIN32
// Texts made of the pattern's words, pieces of them, the bytes around them that decide the
// "[^\w]" alternatives, newlines and NUL bytes, in many orders: the search of the alternatives
// one by one finds a match exactly where regexec finds one for the whole pattern.
TEST(MobileAgentTest, AlternativesOneByOneAnswerAsRegexecDoesForTheWholePattern) {
    const std::vector<std::string> pieces = {"iPhone",
                                             "Mobile",
                                             "Mobil",
                                             "iPad",
                                             "iPod",
                                             "BB10",
                                             "S60",
                                             "MIDP",
                                             "CLDC",
                                             "Bada",
                                             "SYB-",
                                             "7",
                                             "Android",
                                             "android",
                                             "WCE",
                                             ";",
                                             "J2ME",
                                             "/",
                                             "Java",
                                             "Windows",
                                             " ",
                                             "CE",
                                             "Phone",
                                             "palm",
                                             "Palm",
                                             "w",
                                             "W",
                                             "\\",
                                             "x",
                                             "\n",
                                             "\r",
                                             "\t",
                                             std::string(1, '\0'),
                                             "\xC3",
                                             "rim tablet os",
                                             "Series",
                                             "60",
                                             "40",
                                             "webOS",
                                             "BREW",
                                             "hpwOS",
                                             "Maemo",
                                             "MeeGo"};
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> count(1, 8);
    std::uniform_int_distribution<std::size_t> which(0, pieces.size() - 1);
    const std::string pattern(mobileAgentPattern);
    int mobiles = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (std::size_t n = count(random); n > 0; --n) text += pieces[which(random)];
        const bool expected = regexecFinds(pattern, text);
        ASSERT_EQ(matchesMobileAgent(text), expected) << "\"" << text << "\"";
        mobiles += expected;
    }
    EXPECT_GT(mobiles, 2000);
    EXPECT_LT(mobiles, 18000);
}
#endif

}  // namespace
}  // namespace korvel
