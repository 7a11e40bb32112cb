#include <gtest/gtest.h>

#include "web/pages/html_text.hpp"

namespace korvel {
namespace {

struct EscapeCase {
    std::string text;
    std::string escaped;
};

class HtmlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(HtmlEscapeTest, Escapes) {
    EXPECT_EQ(htmlEscape(GetParam().text), GetParam().escaped);
    std::string out = "x";
    appendHtmlEscaped(out, GetParam().text);
    EXPECT_EQ(out, "x" + GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlEscapeTest,
    ::testing::Values(EscapeCase{"", ""}, EscapeCase{"12.5", "12.5"}, EscapeCase{"&", "&amp;"},
                      EscapeCase{"<", "&lt;"}, EscapeCase{">", "&gt;"}, EscapeCase{"\"", "&quot;"},
                      EscapeCase{"'", "&#39;"}, EscapeCase{"&amp;", "&amp;amp;"},
                      EscapeCase{"<script>alert(\"x\")</script>",
                                 "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"},
                      EscapeCase{"' onmouseover='alert(1)", "&#39; onmouseover=&#39;alert(1)"},
                      EscapeCase{"Корвела & Co", "Корвела &amp; Co"},
                      EscapeCase{std::string("a\0b", 3), std::string("a\0b", 3)}));

}  // namespace
}  // namespace korvel
