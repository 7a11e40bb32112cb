// The deepest requests on the connection threads' small stacks. The test program is one of
// its own, so that the mobile-browser pattern is compiled and every page template split for
// the first time on a thread with a small stack, as in the program.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "close_probe.hpp"
#include "core/current_dir.hpp"
#include "core/threads.hpp"
#include "stack_probe.hpp"
#include "test_http_client.hpp"
#include "web/http_routes.hpp"
#include "web/http_server.hpp"
#include "web/module_resources.hpp"
#include "web/pages/mobile_browser.hpp"
#include "web/pages/pages.hpp"
#include "web/server_values.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;
using test::httpRequest;

void noKill(std::thread::id, std::int32_t) {}

// A User-Agent that fills the 8-KiB header, which the pattern must search to its end.
const std::string desktopAgent =
    "Mozilla/5.0 (X11; Linux x86_64) " + std::string(8 * 1024 - 256, 'x');
const std::string mobileAgent = desktopAgent + " Mobile";

// Calls `f` with no more than `room` bytes of the calling thread's stack left to it: frames
// of padding take the rest. A request that needs more overflows the stack and ends the test.
void withStackRoom(std::size_t room, const std::function<void()>& f) {
    constexpr std::size_t pad = 8 * 1024;
    if (test::currentStackLeft() <= room + pad) return f();
    volatile char padding[pad];
    for (std::size_t i = pad; i-- > 0;) padding[i] = 0;  // from the top down, page by page
    withStackRoom(room, f);
    padding[0] = padding[pad - 1];  // after the call: the frame stays until f has returned
}

TEST(SmallStackTest, TheDeepestRequestsNeedLessThanHalfOfTheStackReserve) {
    setMainThreadKiller(&noKill);
    ProgCfg cfg;
    cfg.progVer = "0.6";
    const RouteContext ctx{cfg, initInfo(), terminatorInit(nullptr),
                           std::make_shared<const PreparedValues>(cfg, loadServerResources())};
    const std::vector<std::string> targets = {
        "/",          "/priem?s=5",       "/info", "/tf", "/server_was_shutdown", "/toolface.json",
        "/dorix.png", "/ToolfaceDiagr.js"};
    std::promise<std::vector<std::string>> answers;
    // The first request compiles the mobile-browser pattern and the first request of each
    // route splits its template, as on a connection thread of the program.
    ASSERT_TRUE(startSmallStackThread(connectionStackReserve, [&] {
        withStackRoom(connectionStackReserve / 2, [&] {
            std::vector<std::string> got;
            for (const std::string& agent : {desktopAgent, mobileAgent}) {
                for (const auto& target : targets) {
                    const auto view = makeRequestView(target, {{"User-Agent", agent}}, "127.0.0.1");
                    const auto content = view ? routeRequest(ctx, *view) : std::nullopt;
                    got.emplace_back(content ? toMessage(*content) : std::string_view());
                }
            }
            answers.set_value(std::move(got));
        });
    }));
    // a thread that overflows its stack ends the program, or under Wine only itself
    auto future = answers.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready) << "the stack overflowed";
    const std::vector<std::string> got = future.get();
    ASSERT_EQ(got.size(), 2 * targets.size());
    const auto page = [&](const std::string& agent) {
        const auto req = makeRequestView("/", {{"User-Agent", agent}}, "127.0.0.1");
        return bigDigitPage(*req, *getInfo(ctx.holder), progFullNameRus(cfg.progVer),
                            splitTemplate(loadHTML("BIGDIGITPG")));
    };
    EXPECT_EQ(got[0], page(desktopAgent));
    EXPECT_EQ(got[targets.size()], page(mobileAgent));
    EXPECT_NE(got[0], got[targets.size()]);
    for (const auto& body : got) EXPECT_FALSE(body.empty());
}

// From every " iPhone" the search for the mobile-browser pattern runs to the end of the line,
// and on the way back tries "Mobile" at every "M": the most work that a header of the read
// buffer's size can give it, with " iPhone" over half of the line and "M" over the rest, and
// " iPhone" over the whole line the deepest run of it.
TEST(SmallStackTest, TheSlowestUserAgentsNeedLessThanHalfOfTheStackReserve) {
    constexpr std::size_t length = 8 * 1024 - 256;
    std::string iPhones;
    while (iPhones.size() < length) iPhones += " iPhone";
    std::string iPhonesThenMs;
    while (iPhonesThenMs.size() < length / 2) iPhonesThenMs += " iPhone";
    iPhonesThenMs.resize(length, 'M');
    std::promise<std::vector<bool>> found;
    ASSERT_TRUE(startSmallStackThread(connectionStackReserve, [&] {
        withStackRoom(connectionStackReserve / 2, [&] {
            found.set_value({matchesMobileAgent(iPhones), matchesMobileAgent(iPhones + "Mobile"),
                             matchesMobileAgent(iPhonesThenMs),
                             matchesMobileAgent(iPhonesThenMs + "obile")});
        });
    }));
    auto future = found.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready) << "the stack overflowed";
    EXPECT_EQ(future.get(), (std::vector<bool>{false, true, false, true}));
}

TEST(SmallStackTest, AConnectionThreadHasTheSmallStackReserve) {
    std::promise<std::size_t> reserve;
    ASSERT_TRUE(startSmallStackThread(connectionStackReserve,
                                      [&] { reserve.set_value(test::currentStackReserve()); }));
    auto future = reserve.get_future();
    ASSERT_EQ(future.wait_for(60s), std::future_status::ready);
    const std::size_t got = future.get();
    EXPECT_GE(got, connectionStackReserve);
    if (!test::stackReserveHasAFloor()) {
        EXPECT_LE(got, connectionStackReserve + 64 * 1024);
    }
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
    // A loaded machine (sanitizers, Wine) may take long to start the server; it is waited for.
    const auto listening = std::chrono::steady_clock::now() + 60s;
    while (!test::canConnect(port) && std::chrono::steady_clock::now() < listening)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(test::canConnect(port)) << "the server does not listen";

    const std::string& desktop = desktopAgent;
    const std::string& mobile = mobileAgent;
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
    EXPECT_EQ(httpRequest(port, "GET", "/info")->body,
              infoPage(title, infoPageTexts(cfg), "127.0.0.1", currentDirectory(),
                       splitTemplate(loadHTML("INFOPG"))));
}

}  // namespace
}  // namespace korvel
