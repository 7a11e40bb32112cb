// The information page: heading, the settings block for the local browser only, escaping of
// the configured host and the path.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/config.hpp"
#include "core/current_dir.hpp"
#include "support/pages_test_support.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

using test::countOf;
using test::templateForest;

const TemplateForest& fixture() {
    static const TemplateForest forest{
        {"<H>", {{"Title", {}}}},
        {"<h1>", {}},
        {"</h1><Body>",
         {{"[b0]", {{"httpPort", {}}}},
          {"[b1]", {{"srcHost", {}}}},
          {"[b2]", {{"srcPort", {}}}},
          {"[b3]", {{"cfgpath", {}}}},
          {"[b4]", {}}}},
        {"<T>", {}},
    };
    return forest;
}

ProgCfg config(std::string version = "0.6") {
    ProgCfg cfg;
    cfg.progVer = std::move(version);
    return cfg;
}

const std::string sep(1, pathSeparator);
const std::string heading =
    "HTTP Server для локальной сети станции геофизики. в. 0.6"
    "&nbsp;&nbsp;&nbsp;&nbsp;" +
    std::string(progNameClosing);

TEST(InfoPageTest, LocalBrowserSeesTheSettings) {
    const std::string page =
        infoPage("TITLE", infoPageTexts(config()), "127.0.0.1", "/data", fixture());
    EXPECT_EQ(page, "<H>TITLE<h1>" + heading + "</h1><Body>[b0]80[b1]127.0.0.1[b2]5021[b3]/data" +
                        sep + "KorvelHTTP.config.xml[b4]<T>");
}

TEST(InfoPageTest, OtherClientsSeeNoSettings) {
    for (const char* client : {"127.0.0.2", "192.168.1.20", "::1", "", "127.0.0.1 ", "0.0.0.0"}) {
        EXPECT_EQ(infoPage("T", infoPageTexts(config()), client, "/data", fixture()),
                  "<H>T<h1>" + heading + "</h1><Body><T>")
            << client;
        EXPECT_EQ(infoSettingsBlock(fixture(), infoPageTexts(config()), client, "/data"), "")
            << client;
    }
}

TEST(InfoPageTest, NumbersInDecimalAndTextsEscaped) {
    ProgCfg cfg = config();
    cfg.httpPort = -8080;
    cfg.srcHost = "rig<1>&\"host\"'s";
    cfg.srcPort = 0;
    EXPECT_EQ(
        infoSettingsBlock(fixture(), infoPageTexts(cfg), "127.0.0.1", "C:\\a&b<c>'d"),
        "[b0]-8080[b1]rig&lt;1&gt;&amp;&quot;host&quot;&#39;s[b2]0[b3]C:\\a&amp;b&lt;c&gt;&#39;d" +
            sep + "KorvelHTTP.config.xml[b4]");
}

TEST(InfoPageTest, TextsOfTheRunComeFromTheConfiguration) {
    const ProgCfg cfg{-1, "a<b&c'd", 2147483647, "0.6"};
    const InfoPageTexts texts = infoPageTexts(cfg);
    EXPECT_EQ(texts.heading, heading);
    EXPECT_EQ(texts.httpPort, "-1");
    EXPECT_EQ(texts.srcHost, "a&lt;b&amp;c&#39;d");
    EXPECT_EQ(texts.srcPort, "2147483647");
}

TEST(InfoPageTest, HeadingCarriesTheVersion) {
    const std::string page = infoPage("T", infoPageTexts(config("?")), "10.0.0.1", "/", fixture());
    EXPECT_NE(page.find("<h1>HTTP Server для локальной сети станции геофизики. в. "
                        "?&nbsp;&nbsp;&nbsp;&nbsp;     "),
              page.npos);
}

TEST(InfoPageTest, RealTemplateLocalAndRemote) {
    const auto& forest = templateForest("INFOPG");
    const std::string local =
        infoPage("TITLE", infoPageTexts(config()), "127.0.0.1", "C:\\data", forest);
    EXPECT_NE(local.find("<title>TITLE</title>"), local.npos);
    EXPECT_NE(local.find("<h1>" + heading + "</h1>"), local.npos);
    EXPECT_NE(local.find("<tr><td>Номер порта HTTP (для браузеров) :</td><td>80</td></tr>"),
              local.npos);
    EXPECT_NE(local.find("<tr><td>Адрес компьютера Revidid в сети :</td><td>127.0.0.1</td></tr>"),
              local.npos);
    EXPECT_NE(
        local.find("<tr><td>Порт по которому Корвела передаёт данные :</td><td>5021</td></tr>"),
        local.npos);
    EXPECT_NE(
        local.find("<p>Текущий файл конфигурации : C:\\data" + sep + "KorvelHTTP.config.xml</p>"),
        local.npos);
    EXPECT_NE(local.find(R"(<a href="/stop" target="_self">Остановить HTTP Server</a>)"),
              local.npos);
    EXPECT_EQ(countOf(local, "<hr>"), 2u);
    EXPECT_TRUE(local.ends_with("</body>\r\n</html>\r\n"));

    const std::string remote =
        infoPage("TITLE", infoPageTexts(config()), "192.168.0.7", "C:\\data", forest);
    EXPECT_EQ(remote.find("<hr>"), remote.npos);
    EXPECT_EQ(remote.find("/stop"), remote.npos);
    EXPECT_EQ(remote.find("KorvelHTTP.config.xml"), remote.npos);
    EXPECT_EQ(remote.find("Настройки сервера"), remote.npos);
    EXPECT_NE(remote.find("Сервер предназначен для обесечения"), remote.npos);
    EXPECT_NE(remote.find(R"(<a href="/priem?s=20" target="_self">)"), remote.npos);
    // The remote page is the local one without the settings block.
    const std::string block =
        infoSettingsBlock(forest, infoPageTexts(config()), "127.0.0.1", "C:\\data");
    const auto at = local.find(block);
    ASSERT_NE(at, local.npos);
    EXPECT_EQ(std::string(local).erase(at, block.size()), remote);
}

}  // namespace
}  // namespace korvel
