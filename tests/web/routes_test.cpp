#include "web/http_routes_detail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/current_dir.hpp"
#include "web/module_resources.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

enum class Route { Json, Stop, Stopped, Priem, Logo, Script, Info, Circle, BigDigit };

const char* routeName(Route r) {
    switch (r) {
        case Route::Json:
            return "toolface.json";
        case Route::Stop:
            return "stop";
        case Route::Stopped:
            return "server_was_shutdown";
        case Route::Priem:
            return "priem";
        case Route::Logo:
            return "dorix.png";
        case Route::Script:
            return "ToolfaceDiagr.js";
        case Route::Info:
            return "info";
        case Route::Circle:
            return "circle";
        case Route::BigDigit:
            return "big digits";
    }
    return "?";
}

class RouteTableTest : public testing::Test {
  protected:
    RouteTableTest() {
        cfg_.progVer = "0.6";
        holder_ = initInfo();
        CurInfo info = *getInfo(holder_);
        info.srcIsOnline = true;
        info.zen = KorvelParam{utcNow(), '7', "12.5"};
        info.incl[0] = KorvelParam{utcNow(), '9', "+120"};
        info.incl[1] = KorvelParam{utcNow(), '3', "121"};
        for (int i = 0; i < maxLastList; ++i)  // enough for every row count of the table page
            info.itms.push_back(KorvelItem{static_cast<std::uint8_t>(4 + i % 2),
                                           KorvelParam{utcNow(), '9', std::to_string(100 + i)}});
        putInfo(holder_, info);
        prepared_ = std::make_shared<const PreparedValues>(cfg_, loadServerResources());
    }

    RouteContext context(const TerminatorData& td) const { return {cfg_, holder_, td, prepared_}; }

    // What the route gives for this request when it is called directly.
    HTMLContent expected(Route r, const HttpRequestView& req) const {
        const PreparedValues& p = *prepared_;
        const CurInfo info = *getInfo(holder_);
        switch (r) {
            case Route::Json:
                return makeContent(ContentKind::JSONTxt,
                                   toolfaceJson(info, readDostLim(req.cookies)));
            case Route::Stop:
                return p.stoppingPage();
            case Route::Stopped:
                return p.stoppedPage();
            case Route::Priem:
                return makeContent(ContentKind::HTMLTxt,
                                   priemPage(p.pageTitle(), info, req.query, p.priemForest()));
            case Route::Logo:
                return p.logo();
            case Route::Script:
                return p.script();
            case Route::Info:
                return makeContent(ContentKind::HTMLTxt,
                                   infoPage(p.pageTitle(), infoPageTexts(cfg_), req.clientAddress,
                                            currentDirectory(), p.infoForest()));
            case Route::Circle:
                return p.circlePage();
            case Route::BigDigit:
                return makeContent(ContentKind::HTMLTxt,
                                   bigDigitPage(req, info, p.pageTitle(), p.bigDigitForest()));
        }
        return {};
    }

    ProgCfg cfg_;
    InfoHolderPtr holder_;
    std::shared_ptr<const PreparedValues> prepared_;
};

void noKill(std::thread::id, std::int32_t) {}

struct RouteCase {
    std::string target;
    std::string client;
    Route route;
};

TEST_F(RouteTableTest, EveryPathGoesToItsRoute) {
    setMainThreadKiller(&noKill);
    const std::string local = "127.0.0.1";
    const std::vector<RouteCase> cases = {
        {"/", local, Route::BigDigit},
        {"", local, Route::BigDigit},
        {"/favicon.ico", local, Route::BigDigit},
        {"/robots.txt", local, Route::BigDigit},
        {"/index.html", local, Route::BigDigit},
        {"/toolface.json", local, Route::Json},
        {"/toolface.json/a/b", local, Route::Json},
        {"/Toolface.json", local, Route::BigDigit},
        {"/stop", local, Route::Stop},
        {"/stop/now", local, Route::Stop},
        {"/st%6Fp", local, Route::Stop},
        {"/STOP", local, Route::BigDigit},
        {"/Stop", local, Route::BigDigit},
        {"/stop", "127.0.0.2", Route::BigDigit},
        {"/stop", "192.168.1.5", Route::BigDigit},
        {"/stop", "::1", Route::BigDigit},
        {"/stop", "127.0.0.10", Route::BigDigit},
        {"/server_was_shutdown", "192.168.1.5", Route::Stopped},
        {"/server_was_shutdown/x", local, Route::Stopped},
        {"/priem", local, Route::Priem},
        {"/priem/x", local, Route::Priem},
        {"/priem?s=5", local, Route::Priem},
        {"/priem?s=abc", local, Route::Priem},
        {"/priem?s=50%", local, Route::Priem},
        {"/priem?s=%zz", local, Route::Priem},
        {"/priem%", local, Route::BigDigit},
        {"/?a=%zz", local, Route::BigDigit},
        {"/%ZZ", local, Route::BigDigit},
        {"/%", local, Route::BigDigit},
        {"/stop%", local, Route::BigDigit},
        {"/info%zz", local, Route::BigDigit},
        {"/tf/%zz", local, Route::Circle},
        {"//priem", local, Route::Priem},
        {"/%70riem", local, Route::Priem},
        {"http://127.0.0.1/priem?s=1", local, Route::Priem},
        {"/Priem", local, Route::BigDigit},
        {"/dorix.png", local, Route::Logo},
        {"/dorix.png/x", local, Route::Logo},
        {"/DORIX.PNG", local, Route::BigDigit},
        {"/ToolfaceDiagr.js", local, Route::Script},
        {"/toolfacediagr.js", local, Route::BigDigit},
        {"/info", local, Route::Info},
        {"/info", "192.168.1.5", Route::Info},
        {"/info/x", local, Route::Info},
        {"/INFO", local, Route::Info},
        {"/About", local, Route::Info},
        {"/SetUp", local, Route::Info},
        {"/%C4%B0NFO", local, Route::Info},  // capital I with dot above: lower case i
        {"/info%2Fx", local, Route::BigDigit},
        {"/information", local, Route::BigDigit},
        {"/inf", local, Route::BigDigit},
        {"/circle", local, Route::Circle},
        {"/krug", local, Route::Circle},
        {"/tf", local, Route::Circle},
        {"/TF", local, Route::Circle},
        {"/Krug", local, Route::Circle},
        {"/CIRCLE/more", local, Route::Circle},
        {"/tf/more", local, Route::Circle},
        {"/%E2%84%AArug", local, Route::Circle},  // Kelvin sign: lower case k
        {"/tf.html", local, Route::BigDigit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target + " from " + c.client + ", expected " + routeName(c.route));
        const auto req = makeRequestView(c.target, {{"Cookie", "dost_lim=3"}}, c.client);
        ASSERT_TRUE(req.has_value());
        const TerminatorData td = terminatorInit(nullptr);
        const auto answer = routeRequest(context(td), *req);
        ASSERT_TRUE(answer.has_value());
        const HTMLContent want = expected(c.route, *req);
        EXPECT_EQ(answer->kind, want.kind);
        EXPECT_EQ(toMessage(*answer), toMessage(want));
        EXPECT_EQ(terminatorIsActive(td), c.route == Route::Stop);
    }
}

TEST_F(RouteTableTest, AStrayPercentSignIsTextAndTheTablePageKeepsItsTenRows) {
    const TerminatorData td = terminatorInit(nullptr);
    const std::string_view rowStart = "<tr class=\"inclin-";
    const std::pair<std::string, std::size_t> cases[] = {
        {"/priem?s=50%", 10}, {"/priem?s=%", 10},      {"/priem?s=%zz", 10},
        {"/priem?s=15", 15},  {"/priem?s=%31%35", 15},
    };
    for (const auto& [target, rows] : cases) {
        SCOPED_TRACE(target);
        const auto req = makeRequestView(target, {}, "127.0.0.1");
        ASSERT_TRUE(req.has_value());
        const auto answer = routeRequest(context(td), *req);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, ContentKind::HTMLTxt);
        const std::string_view page = toMessage(*answer);
        std::size_t shown = 0;
        for (auto at = page.find(rowStart); at != page.npos; at = page.find(rowStart, at + 1))
            ++shown;
        EXPECT_EQ(shown, rows);
    }
}

// What the window closer saw of the end's holds when the stop request closed the window.
TerminatorData closedRecord;
bool heldAtClose = false;
void noteHoldsAtClose(WindowHandle) {
    heldAtClose = !terminatorAwaitExitHolds(closedRecord, std::chrono::milliseconds(0));
}

TEST_F(RouteTableTest, TheStopAnswerHoldsTheEndOfTheProgramUntilItIsSent) {
    int window = 0;  // a handle that only the closer sees
    closedRecord = terminatorInit(reinterpret_cast<WindowHandle>(&window));
    setMainWindowCloser(&noteHoldsAtClose);
    setMainThreadKiller(&noKill);
    const auto ctx = context(closedRecord);
    std::optional<HTMLContent> stop = routeRequest(ctx, *makeRequestView("/stop", {}, "127.0.0.1"));
    setMainWindowCloser(nullptr);
    ASSERT_TRUE(stop.has_value());
    EXPECT_TRUE(heldAtClose) << "the window was closed before the answer held the end";
    EXPECT_FALSE(terminatorAwaitExitHolds(closedRecord, std::chrono::milliseconds(0)));
    // no other answer holds it, a stop from another address included
    for (const std::string target : {"/", "/toolface.json", "/tf", "/server_was_shutdown"}) {
        const auto other = routeRequest(ctx, *makeRequestView(target, {}, "127.0.0.1"));
        EXPECT_EQ(other->keptUntilSent, nullptr) << target;
    }
    EXPECT_EQ(routeRequest(ctx, *makeRequestView("/stop", {}, "127.0.0.2"))->keptUntilSent,
              nullptr);
    stop.reset();  // the answer has gone out
    EXPECT_TRUE(terminatorAwaitExitHolds(closedRecord, std::chrono::milliseconds(0)));
}

TEST_F(RouteTableTest, PageBySegmentNeedsASegment) {
    const TerminatorData td = terminatorInit(nullptr);
    EXPECT_FALSE(pageBySegment(context(td), *makeRequestView("/", {}, "127.0.0.1")).has_value());
    EXPECT_TRUE(pageBySegment(context(td), *makeRequestView("/x", {}, "127.0.0.1")).has_value());
}

TEST_F(RouteTableTest, PreparedAnswersAreBuiltOnceAndShared) {
    const TerminatorData td = terminatorInit(nullptr);
    const auto ctx = context(td);
    for (const std::string target :
         {"/dorix.png", "/ToolfaceDiagr.js", "/tf", "/server_was_shutdown"}) {
        SCOPED_TRACE(target);
        const auto a = routeRequest(ctx, *makeRequestView(target, {}, "127.0.0.1"));
        const auto b = routeRequest(ctx, *makeRequestView(target, {}, "127.0.0.1"));
        EXPECT_EQ(a->bytes.get(), b->bytes.get());
    }
}

TEST_F(RouteTableTest, TheInformationPagesTextsAreBuiltOnce) {
    const InfoPageTexts& texts = prepared_->infoTexts();
    EXPECT_EQ(&prepared_->infoTexts(), &texts);
    EXPECT_EQ(texts.heading, infoPageTexts(cfg_).heading);
    EXPECT_EQ(texts.httpPort, "80");
    EXPECT_EQ(texts.srcHost, "127.0.0.1");
    EXPECT_EQ(texts.srcPort, "5021");
}

TEST_F(RouteTableTest, TheInformationPageReadsTheCurrentDirectoryForEachRequest) {
    namespace fs = std::filesystem;
    const fs::path start = fs::current_path();
    const fs::path base =
        fs::temp_directory_path() / ("korvel-routes-" + std::to_string(std::random_device{}()));
    const fs::path dirs[] = {base / "one", base / "two"};
    for (const auto& d : dirs) fs::create_directories(d);
    const TerminatorData td = terminatorInit(nullptr);
    const auto request = makeRequestView("/info", {}, "127.0.0.1");
    ASSERT_TRUE(request.has_value());
    for (const auto& d : dirs) {
        fs::current_path(d);
        const auto page = routeRequest(context(td), *request);
        ASSERT_TRUE(page.has_value());
        EXPECT_NE(toMessage(*page).find(cfgFilePathIn(currentDirectory())), std::string::npos);
        EXPECT_NE(currentDirectory().find(d.filename().string()), std::string::npos);
    }
    fs::current_path(start);
    fs::remove_all(base);
}

TEST_F(RouteTableTest, AnswersCarryTheirContentKinds) {
    const TerminatorData td = terminatorInit(nullptr);
    const auto ctx = context(td);
    EXPECT_EQ(routeRequest(ctx, *makeRequestView("/dorix.png", {}, "x"))->kind,
              ContentKind::PNGContent);
    EXPECT_EQ(toMessage(*routeRequest(ctx, *makeRequestView("/dorix.png", {}, "x"))),
              loadRawResource(rT_PNG, "DORIXPNG"));
    EXPECT_EQ(toMessage(*routeRequest(ctx, *makeRequestView("/ToolfaceDiagr.js", {}, "x"))),
              loadJScript("TFDIAGRJS"));
    EXPECT_EQ(toContentType(ContentKind::HTMLTxt), "text/html; charset=UTF-8");
    EXPECT_EQ(toContentType(ContentKind::JSTxt), "text/javascript; charset=UTF-8");
    EXPECT_EQ(toContentType(ContentKind::JSONTxt), "application/json");
    EXPECT_EQ(toContentType(ContentKind::PNGContent), "image/png");
}

TEST_F(RouteTableTest, EveryPageCarriesTheTitleWithTheVersion) {
    const TerminatorData td = terminatorInit(nullptr);
    const auto ctx = context(td);
    setMainThreadKiller(&noKill);
    EXPECT_EQ(prepared_->pageTitle(), progFullNameRus("0.6"));
    for (const std::string target :
         {"/", "/priem", "/info", "/tf", "/server_was_shutdown", "/stop"}) {
        SCOPED_TRACE(target);
        const auto page = routeRequest(ctx, *makeRequestView(target, {}, "127.0.0.1"));
        EXPECT_NE(toMessage(*page).find("<title>" + progFullNameRus("0.6")), std::string::npos);
    }
}

TEST(LowerCasedSegmentTest, UsesEachCharactersSimpleLowerCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"INFO", "info"},
        {"SetUp", "setup"},
        {"krug", "krug"},
        {"\xC4\xB0NFO", "info"},
        {"\xE2\x84\xAArug", "krug"},
        {"\xD0\x97\xD0\xB5\xD0\xBD", "\xD0\x97\xD0\xB5\xD0\xBD"},  // no ASCII lower case
        {"A\xFF", "a\xFF"},                                        // not UTF-8
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(lowerCasedSegment(in), out);
}

}  // namespace
}  // namespace korvel
