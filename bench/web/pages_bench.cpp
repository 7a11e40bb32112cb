// How long the pages take to build from one snapshot, over the real templates.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "support/pages_test_support.hpp"
#include "web/pages/mobile_browser.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

const char* const desktopAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";
const char* const phoneAgent =
    "Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Mobile Safari/537.36";

CurInfo busyInfo() {
    CurInfo info = test::defaultInfo();
    info.srcIsOnline = true;
    info.zen = test::received(10, 1, '9', "12.5");
    info.az = test::received(10, 2, '8', "187.3");
    for (int i = 0; i < 20; ++i) {
        std::string reading = "+";
        reading += std::to_string(i);
        info.incl[i] = test::received(10, i, '7', std::move(reading));
    }
    for (int i = 0; i < 20; ++i)
        info.itms.push_back(KorvelItem{4, test::received(10, i, '7', std::to_string(i * 7))});
    return info;
}

const std::string title = progFullNameRus("0.6");

void BM_bigDigitPage(benchmark::State& state) {
    const CurInfo info = busyInfo();
    HttpRequestView request;
    request.headers = {{"Host", "127.0.0.1"}, {"User-Agent", desktopAgent}};
    const auto& forest = test::templateForest("BIGDIGITPG");
    for (auto _ : state) benchmark::DoNotOptimize(bigDigitPage(request, info, title, forest));
}
BENCHMARK(BM_bigDigitPage);

void BM_priemPage20Rows(benchmark::State& state) {
    const CurInfo info = busyInfo();
    const NameValueList query{{"s", "20"}};
    const auto& forest = test::templateForest("PRIEMPG");
    for (auto _ : state) benchmark::DoNotOptimize(priemPage(title, info, query, forest));
}
BENCHMARK(BM_priemPage20Rows);

void BM_infoPageLocal(benchmark::State& state) {
    ProgCfg cfg;
    cfg.progVer = "0.6";
    const InfoPageTexts texts = infoPageTexts(cfg);
    const auto& forest = test::templateForest("INFOPG");
    for (auto _ : state)
        benchmark::DoNotOptimize(infoPage(title, texts, "127.0.0.1", "/srv/korvel", forest));
}
BENCHMARK(BM_infoPageLocal);

void BM_toolfaceJson(benchmark::State& state) {
    const CurInfo info = busyInfo();
    const NameValueList cookies{{"dost_lim", "5"}};
    for (auto _ : state) benchmark::DoNotOptimize(toolfaceJson(info, readDostLim(cookies)));
}
BENCHMARK(BM_toolfaceJson);

// The search alone, as for a User-Agent not seen lately.
void BM_mobileAgentDesktop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(matchesMobileAgent(desktopAgent));
}
BENCHMARK(BM_mobileAgentDesktop);

void BM_mobileAgentPhone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(matchesMobileAgent(phoneAgent));
}
BENCHMARK(BM_mobileAgentPhone);

// The whole test of a request, as a browser asks for the page again and again.
void BM_isMobileBrowserDesktopAgain(benchmark::State& state) {
    HttpRequestView request;
    request.headers = {{"Host", "127.0.0.1"}, {"User-Agent", desktopAgent}};
    for (auto _ : state) benchmark::DoNotOptimize(isMobileBrowser(request));
}
BENCHMARK(BM_isMobileBrowserDesktopAgain)->Threads(1)->Threads(4);

void BM_isMobileBrowserPhoneAgain(benchmark::State& state) {
    HttpRequestView request;
    request.headers = {{"Host", "127.0.0.1"}, {"User-Agent", phoneAgent}};
    for (auto _ : state) benchmark::DoNotOptimize(isMobileBrowser(request));
}
BENCHMARK(BM_isMobileBrowserPhoneAgain);

// From every " iPhone" the search runs to the end of the line and back.
void BM_mobileAgentIPhones8KiB(benchmark::State& state) {
    std::string agent;
    while (agent.size() < 8 * 1024) agent += " iPhone";
    for (auto _ : state) benchmark::DoNotOptimize(matchesMobileAgent(agent));
}
BENCHMARK(BM_mobileAgentIPhones8KiB);

// The most work for the pattern: " iPhone" over and over for half of the line, then "M" over
// and over; on the way back from every " iPhone" the search tries "Mobile" at each "M".
void BM_mobileAgentIPhonesThenM8KiB(benchmark::State& state) {
    std::string agent;
    while (agent.size() < 4 * 1024) agent += " iPhone";
    agent.resize(8 * 1024, 'M');
    for (auto _ : state) benchmark::DoNotOptimize(matchesMobileAgent(agent));
}
BENCHMARK(BM_mobileAgentIPhonesThenM8KiB);

}  // namespace
}  // namespace korvel

BENCHMARK_MAIN();
