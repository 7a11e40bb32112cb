#include "core/terminator.hpp"

#include <gtest/gtest.h>

#include <future>

namespace korvel {
namespace {

std::atomic<int> killerCalls{0};
void countingKiller(std::thread::id, std::int32_t) {
    ++killerCalls;
}

TEST(TerminatorTest, CopiesShareFlagEventAndCounter) {
    const TerminatorData first = terminatorInit();
    const TerminatorData second = terminatorSetMainWnd(first, nullptr);
    EXPECT_EQ(first.mainThreadId, std::this_thread::get_id());
    EXPECT_FALSE(terminatorIsActive(first));
    EXPECT_EQ(terminatorGetInitStep(second), 0);
    terminatorAddInitStep(first, 1);
    EXPECT_EQ(terminatorGetInitStep(second), 1);
    terminatorTerminate(second, 0);
    EXPECT_TRUE(terminatorIsActive(first));
    EXPECT_TRUE(terminatorIsActive(second));
    terminatorTerminate(first, 0);  // a second request changes nothing and fails nothing
    EXPECT_TRUE(terminatorIsActive(first));
}

TEST(TerminatorTest, WaitBlocksUntilTermination) {
    const TerminatorData td = terminatorInit();
    auto waiter = std::async(std::launch::async, [td] { terminatorWait(td); });
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    terminatorTerminate(td, 0);
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    terminatorWait(td);  // set already: returns at once
}

TEST(TerminatorTest, ConcurrentStepsAreNotLost) {
    const TerminatorData td = terminatorInit();
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i)
        ts.emplace_back([td] {
            for (int k = 0; k < 1000; ++k) terminatorAddInitStep(td, 1);
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(terminatorGetInitStep(td), 8000);
}

TEST(TerminatorTest, WatchdogActsAfterItsDelayAndAgain) {
    setMainThreadKiller(&countingKiller);
    const TerminatorData td = terminatorInit();
    terminatorTerminate(td, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(killerCalls.load(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_GE(killerCalls.load(), 2);
}

}  // namespace
}  // namespace korvel
