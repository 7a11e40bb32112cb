// Many connection threads build pages at once and share the compiled user-agent pattern,
// which is compiled on first use, and the answers kept for recent User-Agents, more of them
// than are kept. This file comes first in the test program so that its threads are the ones
// that meet the pattern first.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "web/pages/mobile_browser.hpp"
#include "web/pages/pages.hpp"

namespace korvel {
namespace {

TEST(PagesConcurrencyTest, ThreadsShareTheCompiledPatternFromFirstUse) {
    constexpr int threads = 8;
    constexpr int rounds = 200;
    const TemplateForest forest{{"<", {{"Title", {}}}},
                                {"s", {{"small", {}}}},
                                {"b", {{"0", {}}, {"1", {}}, {"2", {}}, {"3", {}}, {"4", {}}}},
                                {"e", {{"!", {}}}},
                                {">", {}}};
    CurInfo info;
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < rounds; ++i) {
                HttpRequestView request;
                const bool mobile = (t + i) % 2 == 0;
                const std::string n = std::to_string((t + i) % 24);
                request.headers = {
                    {"User-Agent", mobile ? "Mozilla/5.0 (iPhone) Mobile " + n : "curl/8." + n}};
                if (isMobileBrowser(request) != mobile) ++wrong;
                const std::string page = bigDigitPage(request, info, "T", forest);
                if ((page.find("large") != std::string::npos) != mobile) ++wrong;
            }
        });
    }
    go = true;
    for (auto& th : pool) th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace korvel
