/*
 * Checks makeRequestView and headerNameEquals. makeRequestView turns a request target, a header
 * list and a client address into an optional view holding path segments, query pairs, cookie
 * pairs, the headers and the address. headerNameEquals compares header names. Every case here
 * expects a view, so none of these inputs is rejected. The cases fix how each part of the request
 * is split and how it is decoded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/pages/http_request.hpp"

namespace korvel {
namespace {

using Segments = std::vector<std::string>;

TEST(RequestViewTest, PathSegmentsAreSplitAndPercentDecoded) {
    struct Case {
        std::string target;
        Segments segments;
    };
    // Splitting comes before decoding, so %2F stays inside one segment. Empty segments are
    // dropped, and the query, fragment, scheme and authority are cut off. '+' stays literal, and
    // decoded bytes are kept as they are, NUL included.
    const std::vector<Case> cases = {
        {"/", {}},
        {"", {}},
        {"/priem", {"priem"}},
        {"/priem/", {"priem"}},
        {"//priem//x", {"priem", "x"}},
        {"/toolface.json/a/b", {"toolface.json", "a", "b"}},
        {"/%70riem", {"priem"}},
        {"/info%2Fx", {"info/x"}},
        {"/a%20b", {"a b"}},
        {"/a+b", {"a+b"}},
        {"/%D0%97%D0%B5%D0%BD", {"\xD0\x97\xD0\xB5\xD0\xBD"}},
        {"/%00", {std::string(1, '\0')}},
        {"/raw\xD0\x97|{}", {"raw\xD0\x97|{}"}},
        {"/priem?s=5", {"priem"}},
        {"/priem#top", {"priem"}},
        {"http://127.0.0.1:8080/priem/x?s=1", {"priem", "x"}},
        {"http://127.0.0.1", {}},
        {"*", {"*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto view = makeRequestView(c.target, {}, "127.0.0.1");
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->segments, c.segments);
    }
}

TEST(RequestViewTest, QueryInputsAreDecodedInOrder) {
    struct Case {
        std::string target;
        NameValueList query;
    };
    // Pairs keep their order and duplicates, and '+' turns into a space only here. A name without
    // '=' gets an empty value, and the split at '=' comes before decoding, so %3D stays in the
    // value.
    const std::vector<Case> cases = {
        {"/priem", {}},
        {"/priem?", {}},
        {"/priem?s=5", {{"s", "5"}}},
        {"/priem?s=5&s=7", {{"s", "5"}, {"s", "7"}}},
        {"/priem?a=1&s=%207%20", {{"a", "1"}, {"s", " 7 "}}},
        {"/priem?s=+7+", {{"s", " 7 "}}},
        {"/priem?s", {{"s", ""}}},
        {"/priem?s=", {{"s", ""}}},
        {"/priem?s=%D0%97", {{"s", "\xD0\x97"}}},
        {"/priem?s=%FF", {{"s", "\xFF"}}},
        {"/priem?s=a|b\"c", {{"s", "a|b\"c"}}},
        {"/priem?s=\xD0\x97", {{"s", "\xD0\x97"}}},
        {"/priem?x=a%3Db&s=2", {{"x", "a=b"}, {"s", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto view = makeRequestView(c.target, {}, "127.0.0.1");
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->query, c.query);
    }
}

TEST(RequestViewTest, APercentSignThatBeginsNoEscapeStandsForItself) {
    struct Case {
        std::string target;
        Segments segments;
        NameValueList query;
    };
    // A '%' without two hex digits after it stays as it is and decoding goes on at the next byte:
    // "%%41" gives "%A" and "%4%41" gives "%4A"; "%25" is how a literal '%' is written.
    const std::vector<Case> cases = {
        {"/priem?s=50%", {"priem"}, {{"s", "50%"}}},
        {"/?a=%zz", {}, {{"a", "%zz"}}},
        {"/%ZZ", {"%ZZ"}, {}},
        {"/%", {"%"}, {}},
        {"/%7", {"%7"}, {}},
        {"/priem%G0", {"priem%G0"}, {}},
        {"/a/%/b", {"a", "%", "b"}, {}},
        {"/%%41", {"%A"}, {}},
        {"/%4%41", {"%4A"}, {}},
        {"/priem?s=%", {"priem"}, {{"s", "%"}}},
        {"/priem?s=%2", {"priem"}, {{"s", "%2"}}},
        {"/priem?s=%x1&t=%41", {"priem"}, {{"s", "%x1"}, {"t", "A"}}},
        {"/priem?%=%&s=1%+", {"priem"}, {{"%", "%"}, {"s", "1% "}}},
        {"/priem?s=%25", {"priem"}, {{"s", "%"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto view = makeRequestView(c.target, {}, "127.0.0.1");
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->segments, c.segments);
        EXPECT_EQ(view->query, c.query);
    }
}

TEST(RequestViewTest, CookiesComeFromEveryCookieHeader) {
    struct Case {
        NameValueList headers;
        NameValueList cookies;
    };
    // Header names match in any letter case, and every Cookie header adds its pairs in order.
    // Spaces around names and values go, and pairs with no '=' or no name are dropped. Only the
    // first '=' splits, quotes stay, and Set-Cookie is ignored.
    const std::vector<Case> cases = {
        {{}, {}},
        {{{"Cookie", "dost_lim=7"}}, {{"dost_lim", "7"}}},
        {{{"cookie", "a=1; dost_lim=3;b=2"}}, {{"a", "1"}, {"dost_lim", "3"}, {"b", "2"}}},
        {{{"COOKIE", " dost_lim = 4 ;"}}, {{"dost_lim", "4"}}},
        {{{"Cookie", "a=1"}, {"Host", "x"}, {"Cookie", "dost_lim=2"}},
         {{"a", "1"}, {"dost_lim", "2"}}},
        {{{"Cookie", "novalue; =7; e=; x=a=b"}}, {{"e", ""}, {"x", "a=b"}}},
        {{{"Set-Cookie", "dost_lim=1"}}, {}},
        {{{"Cookie", "dost_lim=\"5\""}}, {{"dost_lim", "\"5\""}}},
    };
    for (const auto& c : cases) {
        const auto view = makeRequestView("/", c.headers, "127.0.0.1");
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->cookies, c.cookies);
        // The headers are kept unchanged alongside the parsed cookies.
        EXPECT_EQ(view->headers, c.headers);
    }
}

TEST(RequestViewTest, KeepsTheClientAddress) {
    EXPECT_EQ(makeRequestView("/", {}, "192.168.0.7")->clientAddress, "192.168.0.7");
}

TEST(RequestViewTest, HeaderNamesCompareWithoutLetterCase) {
    EXPECT_TRUE(headerNameEquals("User-Agent", "user-agent"));
    EXPECT_TRUE(headerNameEquals("COOKIE", "cookie"));
    // Names of different length never match, and a look-alike letter from another alphabet is a
    // different byte sequence and does not match either.
    EXPECT_FALSE(headerNameEquals("Cookie2", "cookie"));
    EXPECT_FALSE(headerNameEquals("Cookiе", "cookie"));  // Cyrillic e
}

}  // namespace
}  // namespace korvel
