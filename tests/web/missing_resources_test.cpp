// This program carries none of the server's resources.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "web/http_server.hpp"

namespace korvel {
namespace {

using namespace std::chrono_literals;

TEST(MissingResourcesTest, TheServerEndsBeforeItListensOrCountsItsStep) {
    ProgCfg cfg;
    cfg.httpPort = 0;  // never reached
    const TerminatorData td = terminatorInit(nullptr);
    auto run = std::async(std::launch::async, [&] { httpStart(cfg, initInfo(), td); });
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);
    EXPECT_NO_THROW(run.get());
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(terminatorGetInitStep(td), 0);
}

}  // namespace
}  // namespace korvel
