/*
 * Tests the splitting of templates into forests of labelled nodes. The byte automaton
 * loadAndParseHTML_go records each marker together with the count of text bytes before it. It can
 * resume from an earlier result, so input may arrive in pieces. parseForest turns text and its
 * markers into nodes. splitTemplate does the whole job, and the notation cases run with every mix
 * of html and css marker forms.
 */
#include "web/pages/text2tree_detail.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// A forest in a short form: a node is its label ("_" when empty) followed by its children
// in parentheses; nodes are separated by commas.
std::string shape(const TemplateForest& forest) {
    std::string out;
    for (std::size_t i = 0; i < forest.size(); ++i) {
        if (i > 0) out += ',';
        // An empty label shows as "_", so "OaC" gives "_(a)" rather than "(a)".
        out += forest[i].label.empty() ? "_" : forest[i].label;
        if (!forest[i].children.empty()) {
            out += '(';
            // Children are printed by the same function, so nesting depth drives recursion here;
            // the deep test below never calls shape.
            out += shape(forest[i].children);
            out += ')';
        }
    }
    return out;
}

struct MarkerForms {
    const char* name;
    std::string open;
    std::string close;
};

// The mixed pairs expect any open form to match any close form.
const std::vector<MarkerForms> markerForms = {
    {"html", "</{>", "</}>"},
    {"css", "/*{*/", "/*}*/"},
    {"html open, css close", "</{>", "/*}*/"},
    {"css open, html close", "/*{*/", "</}>"},
};

// The template of a case written with O for an open and C for a close marker.
std::string templateOf(const std::string& notation, const MarkerForms& forms) {
    std::string out;
    for (const char c : notation) {
        if (c == 'O') {
            out += forms.open;
        } else if (c == 'C') {
            out += forms.close;
        } else {
            out += c;
        }
    }
    return out;
}

struct SplitCase {
    std::string notation;
    std::string forest;
};

class SplitNotationTest : public testing::TestWithParam<SplitCase> {};

// Every notation runs against all four forms; SCOPED_TRACE names the form in any failure.
TEST_P(SplitNotationTest, GivesTheForestWithEveryMarkerForm) {
    for (const auto& forms : markerForms) {
        SCOPED_TRACE(forms.name);
        EXPECT_EQ(shape(splitTemplate(templateOf(GetParam().notation, forms))), GetParam().forest);
    }
}

// The cases expect the following. Text before an open is the label of the node. An open with no
// children adds nothing ("aOCb" gives "a,b"). A stray top-level close drops everything after it
// ("aCb" gives "a"). Opens still pending at the end are closed there ("aObOc" gives "a(b(c))").
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitNotationTest,
    testing::Values(SplitCase{"aObOcCdCe", "a(b(c),d),e"}, SplitCase{"abc", "abc"},  //
                    SplitCase{"", ""},                                               //
                    SplitCase{"OC", ""},                                             //
                    SplitCase{"aOCb", "a,b"}, SplitCase{"OaC", "_(a)"},              //
                    SplitCase{"aCb", "a"},                                           //
                    SplitCase{"aOb", "a(b)"},                                        //
                    SplitCase{"aO", "a"},                                            //
                    SplitCase{"OOaCC", "_(_(a))"}, SplitCase{"aObCOcCd", "a(b),_(c),d"},
                    SplitCase{"aObCcOdCe", "a(b),c(d),e"}, SplitCase{"OaCOOC", "_(a)"},
                    SplitCase{"aObOcCC", "a(b(c))"}, SplitCase{"aObOc", "a(b(c))"},
                    SplitCase{"aObCCz", "a(b)"}));

struct RawCase {
    const char* name;
    std::string bytes;
    std::string forest;
};

class SplitBytesTest : public testing::TestWithParam<RawCase> {};

TEST_P(SplitBytesTest, GivesTheForest) {
    EXPECT_EQ(shape(splitTemplate(GetParam().bytes)), GetParam().forest);
}

// The last case builds both strings with explicit lengths, 12 and 6, so the NUL bytes stay in; a
// plain char pointer would end the string at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBytesTest,
    testing::Values(
        RawCase{"a lt before an open marker stays text", "<</{>x</}>", "<(x)"},
        RawCase{"a slash before an open marker stays text", "//*{*/x/*}*/", "/(x)"},
        RawCase{"the slash of </ cannot also begin /*", "</*{*/x", "</*{*/x"},
        RawCase{"an unfinished marker at the end is text", "ab</{", "ab</{"},
        RawCase{"an unfinished css marker at the end is text", "ab/*}*", "ab/*}*"},
        RawCase{"a broken marker is text", "a</{ >b", "a</{ >b"},
        RawCase{"a comment that is no marker is text", "p{/* x */}q", "p{/* x */}q"},
        RawCase{"a close marker with braces inside a style", "s{/*{*/small/*}*/}", "s{(small),}"},
        RawCase{"UTF-8 text passes byte for byte",
                "\xD0\x9A\xD0\xBE</{>\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB\xD0\xB0 "
                "\xD0\xBD\xD0\xB5\xD0\xB4\xD0\xBE\xD1\x81\xD1\x82\xD1\x83\xD0\xBF\xD0\xBD\xD0\xB0"
                "</}>",
                "\xD0\x9A\xD0\xBE(\xD0\x9A\xD0\xBE\xD1\x80\xD0\xB2\xD0\xB5\xD0\xBB\xD0\xB0 "
                "\xD0\xBD\xD0\xB5\xD0\xB4\xD0\xBE\xD1\x81\xD1\x82\xD1\x83\xD0\xBF\xD0\xBD\xD0\xB0"
                ")"},
        RawCase{"bytes of every value pass", std::string("\0\x01\xFF</{>\x7F</}>", 12),
                std::string("\0\x01\xFF(\x7F)", 6)}),
    [](const auto& info) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so every other character of
        // the case name becomes '_'.
        for (const char c : std::string(info.param.name)) n += std::isalnum(c) ? c : '_';
        return n;
    });

TEST(MarkerAutomatonTest, RecordsTheTextBytesBeforeEachMarker) {
    const SplitList s = loadAndParseHTML_go({}, "ab</{>c/*}*/</}>de");
    // The flag is false for the open marker and true for the two closes. The counts 2, 1 and 0 are
    // the text bytes "ab", then "c", then nothing. ln 2 is the trailing "de", and seekPos 0 means
    // no marker is partly read.
    const std::vector<MarkerEntry> expected = {{false, 2}, {true, 1}, {true, 0}};
    EXPECT_EQ(s.lst, expected);
    EXPECT_EQ(s.ln, 2);
    EXPECT_EQ(s.seekPos, 0);
}

TEST(MarkerAutomatonTest, CountsAPartialMarkerAsTextUntilItCompletes) {
    struct Case {
        std::string bytes;
        std::int32_t ln;
        std::int32_t seekPos;
    };
    const std::vector<Case> cases = {
        {"ab<", 3, 1},   {"ab</", 4, 2},   {"ab</{", 5, 3},  {"ab</}", 5, 4}, {"ab/", 3, 11},
        {"ab/*", 4, 12}, {"ab/*{", 5, 13}, {"ab/*}", 5, 14}, {"/*{*", 4, 15}, {"/*}*", 4, 16},
        {"<x", 2, 0},    {"<<", 2, 1},     {"//", 2, 11},    {"</*", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const SplitList s = loadAndParseHTML_go({}, c.bytes);
        EXPECT_TRUE(s.lst.empty());
        EXPECT_EQ(s.ln, c.ln);
        EXPECT_EQ(s.seekPos, c.seekPos);
    }
}

TEST(MarkerAutomatonTest, AMarkerMayStraddleTwoPieces) {
    const std::string bytes = "x</{>y/*{*/z/*}*/w</}>v<</}>";
    const SplitList whole = loadAndParseHTML_go({}, bytes);
    // Every cut from 0 to the full length passes the first result in as state. The bytes include
    // "v<</}>", so a restart after a lone '<' is also split.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const SplitList first = loadAndParseHTML_go({}, std::string_view(bytes).substr(0, cut));
        const SplitList both = loadAndParseHTML_go(first, std::string_view(bytes).substr(cut));
        EXPECT_EQ(both.lst, whole.lst);
        EXPECT_EQ(both.ln, whole.ln);
        EXPECT_EQ(both.seekPos, whole.seekPos);
    }
}

TEST(ParseForestTest, StopsAtATopLevelCloseAndReturnsTheRest) {
    const std::string text = "a</}>b</{>c</}>";
    const SplitList s = loadAndParseHTML_go({}, text);
    // The markers are the input's own. After the top-level close, the markers of the rest come
    // back, recounted from the rest.
    const ParseResult r = parseForest(text, s.lst, {});
    EXPECT_EQ(shape(r.forest), "a");
    EXPECT_EQ(r.rest, "b</{>c</}>");
    const std::vector<MarkerEntry> rest = {{false, 1}, {true, 1}};
    EXPECT_EQ(r.markers, rest);
}

TEST(ParseForestTest, AppendsToTheAccumulatedForest) {
    // The third argument is the forest so far; new nodes are added after "a".
    const ParseResult r = parseForest("b", {}, {TemplateNode{"a", {}}});
    EXPECT_EQ(shape(r.forest), "a,b");
    EXPECT_TRUE(r.rest.empty());
}

TEST(ParseForestTest, SplitsDeepNestingWithoutRecursion) {
    constexpr int depth = 20000;
    std::string text;
    // Each "a</{>" opens a child of the node before it, and none is closed, so the nesting is
    // 20000 levels deep.
    for (int i = 0; i < depth; ++i) text += "a</{>";
    TemplateForest forest = splitTemplate(text);
    int levels = 0;
    const TemplateForest* level = &forest;
    while (!level->empty()) {
        ASSERT_EQ(level->size(), 1u);
        ++levels;
        level = &level->front().children;
    }
    EXPECT_EQ(levels, depth);
    // take the tree apart level by level
    while (!forest.empty()) {
        // The children are moved out before the assignment, because assigning destroys the node
        // that owns them. Each step frees one shallow node, so no destructor ever recurses 20000
        // levels.
        TemplateForest next = std::move(forest.front().children);
        forest = std::move(next);
    }
}

}  // namespace
}  // namespace korvel
