#include "core/terminator.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

namespace korvel {
namespace {

using Clock = std::chrono::steady_clock;

// When the watchdog called the killer. Never destroyed: the watchdog goes on calling until
// the program ends.
struct KillerCalls {
    std::mutex m;
    std::vector<Clock::time_point> at;
};
KillerCalls& killerCalls() {
    static KillerCalls* calls = new KillerCalls;
    return *calls;
}
void recordingKiller(std::thread::id, std::int32_t) {
    const auto now = Clock::now();
    std::lock_guard lock(killerCalls().m);
    killerCalls().at.push_back(now);
}
std::vector<Clock::time_point> killerCallsSoFar() {
    std::lock_guard lock(killerCalls().m);
    return killerCalls().at;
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
    EXPECT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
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

// The watchdog's calls are timed where they happen, so a test thread that a loaded machine
// lets look late neither sees a call too early nor misses one.
TEST(TerminatorTest, WatchdogActsAfterItsDelayAndAgain) {
    setMainThreadKiller(&recordingKiller);
    const TerminatorData td = terminatorInit();
    const auto asked = Clock::now();
    terminatorTerminate(td, 1);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (killerCallsSoFar().size() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<Clock::time_point> calls = killerCallsSoFar();
    ASSERT_GE(calls.size(), 2u) << "the watchdog did not act twice";
    // 1 s each, with leeway for a clock tick of the Windows builds
    const auto delay = std::chrono::milliseconds(950);
    EXPECT_GE(calls[0] - asked, delay) << "the first call came before the delay was over";
    EXPECT_GE(calls[1] - calls[0], delay) << "the second call came before another delay";
}

TEST(TerminatorTest, TheEndWaitsForItsHoldsThroughEveryCopy) {
    using std::chrono::milliseconds;
    const TerminatorData td = terminatorInit();
    const TerminatorData copy = terminatorSetMainWnd(td, nullptr);
    EXPECT_TRUE(terminatorAwaitExitHolds(td, milliseconds(0)));  // nothing to wait for

    ExitHold first = terminatorHoldExit(copy);
    ExitHold second = terminatorHoldExit(td);
    ExitHold sameAsSecond = second;
    EXPECT_FALSE(terminatorAwaitExitHolds(td, milliseconds(50)));  // the bound ends the wait
    first.reset();
    second.reset();
    EXPECT_FALSE(terminatorAwaitExitHolds(copy, milliseconds(0)));  // one copy still holds

    // a hold released on another thread ends the wait
    auto waiter = std::async(std::launch::async,
                             [td] { return terminatorAwaitExitHolds(td, milliseconds(60000)); });
    EXPECT_EQ(waiter.wait_for(milliseconds(100)), std::future_status::timeout);
    std::thread([hold = std::move(sameAsSecond)]() mutable { hold.reset(); }).join();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(waiter.get());
}

}  // namespace
}  // namespace korvel
