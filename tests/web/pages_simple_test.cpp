// The pages of two top-level nodes: the stopping and the stopped page.
#include <gtest/gtest.h>

#include "support/pages_test_support.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

using test::templateForest;

// Three top-level nodes, each with one child or none: both builders emit the first node's label,
// then the title, then the second node's label, and drop the third node and both child labels.
TEST(SimplePageTest, TitleBetweenTheTwoNodesFurtherNodesIgnored) {
    const TemplateForest forest{{"<a>", {{"Title", {}}}}, {"<b>", {{"x", {}}}}, {"<c>", {}}};
    ProgCfg cfg;
    cfg.progVer = "1.2";
    // simplePage takes its title from progFullNameRus(cfg.progVer), here with version "1.2".
    EXPECT_EQ(simplePage(forest, cfg), "<a>" + progFullNameRus("1.2") + "<b>");
    EXPECT_EQ(titledPage(forest, "TITLE"), "<a>TITLE<b>");
}

// The full title is spelled out byte by byte (the literal text, the version, then
// progNameClosing), so any change to progFullNameRus breaks this equality.
TEST(SimplePageTest, SimplePageCarriesThePageTitleBytes) {
    ProgCfg cfg;
    cfg.progVer = "0.6";
    const std::string title =
        "HTTP Server для локальной сети станции геофизики. в. 0.6" + std::string(progNameClosing);
    EXPECT_EQ(simplePage(templateForest("SHTDWNPG"), cfg),
              titledPage(templateForest("SHTDWNPG"), title));
}

TEST(SimplePageTest, StoppingPageRefreshesToTheStoppedPage) {
    const std::string page = titledPage(templateForest("STOPPINGPG"), "TITLE 0.6");
    EXPECT_NE(page.find("<title>TITLE 0.6</title>"), page.npos);
    EXPECT_NE(page.find(R"(<meta http-equiv="refresh" content="1;URL=/server_was_shutdown">)"),
              page.npos);
    EXPECT_NE(page.find("<h1>Сервер останавливается ...</h1>"), page.npos);
    // A second build gives the same bytes, so titledPage keeps no state between calls.
    EXPECT_EQ(page, titledPage(templateForest("STOPPINGPG"), "TITLE 0.6"));
}

TEST(SimplePageTest, StoppedPageHasNoRefresh) {
    ProgCfg cfg;
    cfg.progVer = "0.6";
    const std::string page = simplePage(templateForest("SHTDWNPG"), cfg);
    EXPECT_NE(page.find("<title>" + progFullNameRus("0.6") + "</title>"), page.npos);
    EXPECT_NE(page.find("<h1>Сервер останавлен.</h1>"), page.npos);
    // The stopping page moves on to /server_was_shutdown after one second; the stopped page has no
    // refresh and stays put.
    EXPECT_EQ(page.find("refresh"), page.npos);
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(page.ends_with("</html>\r\n"));
}

}  // namespace
}  // namespace korvel
