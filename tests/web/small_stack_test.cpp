// The deepest requests on the connection threads' small stacks. The test program is one of
// its own, so that the mobile-browser pattern is compiled and every page template split for
// the first time on a connection thread, as in the program.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "close_probe.hpp"
#include "current_dir.hpp"
#include "http_server.hpp"
#include "mobile_browser.hpp"
#include "module_resources.hpp"
#include "pages.hpp"
#include "stack_probe.hpp"
#include "test_http_client.hpp"
#include "threads.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using test::httpRequest;

void noKill(std::thread::id, std::int32_t) {}

TEST(SmallStackTest, AConnectionThreadHasTheSmallStackReserve) {
    std::promise<std::size_t> reserve;
    ASSERT_TRUE(startSmallStackThread(connectionStackReserve,
                                      [&] { reserve.set_value(test::currentStackReserve()); }));
    const std::size_t got = reserve.get_future().get();
    EXPECT_GE(got, connectionStackReserve);
    EXPECT_LE(got, connectionStackReserve + 64 * 1024);
}

TEST(SmallStackTest, TheDeepestRequestsRunOnAConnectionThread) {
    setMainThreadKiller(&noKill);
    ProgCfg cfg;
    const std::uint16_t port = test::freePort();
    cfg.httpPort = port;
    cfg.progVer = "0.6";
    const InfoHolderPtr holder = initInfo();
    const TerminatorData td = terminatorInit(test::makeCloseProbe());
    std::thread([cfg, holder, td] { httpStart(cfg, holder, td); }).detach();
    for (int i = 0; i < 200 && !test::canConnect(port); ++i) std::this_thread::sleep_for(50ms);

    // a User-Agent that fills the 8-KiB header, which the pattern must search to its end; the
    // first one compiles the pattern on the connection thread
    const std::string desktop =
        "Mozilla/5.0 (X11; Linux x86_64) " + std::string(8 * 1024 - 256, 'x');
    const std::string mobile = desktop + " Mobile";
    ASSERT_FALSE(matchesMobileAgent(desktop));
    ASSERT_TRUE(matchesMobileAgent(mobile));
    const std::string title = progFullNameRus(cfg.progVer);
    for (const std::string& agent : {desktop, mobile}) {
        const auto a = httpRequest(port, "GET", "/", {{"User-Agent", agent}});
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        const auto req = makeRequestView("/", {{"User-Agent", agent}}, "127.0.0.1");
        EXPECT_EQ(a->body, bigDigitPage(*req, *getInfo(holder), title,
                                        splitTemplate(loadHTML("BIGDIGITPG"))));
    }
    // every other template is split and its page built first on a connection thread
    for (const std::string target : {"/priem?s=5", "/info", "/tf", "/server_was_shutdown",
                                     "/toolface.json", "/ToolfaceDiagr.js", "/dorix.png"}) {
        SCOPED_TRACE(target);
        const auto a = httpRequest(port, "GET", target, {{"User-Agent", desktop}});
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->status, 200u);
        EXPECT_FALSE(a->body.empty());
    }
    EXPECT_EQ(
        httpRequest(port, "GET", "/info")->body,
        infoPage(title, cfg, "127.0.0.1", currentDirectory(), splitTemplate(loadHTML("INFOPG"))));
}

}  // namespace
}  // namespace korvel
