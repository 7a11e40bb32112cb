// The acquisition thread when the telemetry computer ends the connection, or an unfinished
// frame fills the receive buffer: the link goes down at once and comes back 2 s later.
#include <gtest/gtest.h>

#include <string>

#include "acquisition/wits0_frame.hpp"
#include "reader_run.hpp"

namespace korvel::testing {
namespace {

// The reconnect wait is 2 s. Each gap is measured from a moment before the link went down,
// so it is never shorter than the wait however slow the machine is; the clocks of the two
// sides may differ by a few milliseconds. The upper bound leaves a loaded machine (sanitizers,
// Wine, a shared runner) room for noticing the end and for the new connection.
constexpr double minGap = 1.9;
constexpr double maxGap = 15.0;

enum class LinkEnd { close, reset, unfinishedFrame };

struct LinkEndCase {
    std::string name;
    LinkEnd how;
};

TEST(ReaderReconnectTest, LinkGoesDownAndComesBackAfterTwoSeconds) {
    const LinkEndCase cases[] = {
        {"the sender closes", LinkEnd::close},
        {"the sender resets", LinkEnd::reset},
        {"an unfinished frame fills the buffer", LinkEnd::unfinishedFrame},
    };
    for (const LinkEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TelemetrySender sender;
        ReaderRun run(cfgFor(sender), &sender);
        ASSERT_TRUE(sender.waitForConnections(1, patience));
        ASSERT_TRUE(run.waitOnline(true, patience));
        ASSERT_TRUE(sender.send("&&\r\n0110kept\r\n!!\r\n"));
        ASSERT_TRUE(run.waitInfo([](const CurInfo& i) { return i.zaboy == "kept"; }, patience));

        const auto down = TelemetrySender::Clock::now();
        switch (c.how) {
            case LinkEnd::close:
                sender.close();
                break;
            case LinkEnd::reset:
                sender.reset();
                break;
            case LinkEnd::unfinishedFrame:
                // The reader closes once it has received these bytes: after `down`, taken
                // before they are sent (when the sender notices the close may be much later).
                ASSERT_TRUE(sender.send("&&\r\n" + std::string(witsBufferSize - 4, 'x')));
                ASSERT_TRUE(sender.waitForPeerClose(0, patience)) << "the reader did not close";
                break;
        }
        // Shown down before the new connection: the link stays down for the 2-s wait.
        ASSERT_TRUE(run.waitOnline(false, patience)) << "the link is not shown down";
        ASSERT_TRUE(sender.waitForConnections(2, patience)) << "no new connection";
        const double gap = seconds(sender.acceptedAt(1) - down);
        EXPECT_GE(gap, minGap);
        EXPECT_LE(gap, maxGap);
        EXPECT_TRUE(run.waitOnline(true, patience));
        EXPECT_EQ(run.info()->zaboy, "kept") << "the values stay across the reconnect";
        EXPECT_EQ(sender.bytesReceived(1), 0u);
    }
}

TEST(ReaderReconnectTest, TerminationDuringTheWaitEndsAfterIt) {
    // The termination must be asked while the wait runs. On a loaded machine the test may
    // come to ask it later than planned; such a round proves nothing and another one is made.
    for (int round = 0; round < 5; ++round) {
        TelemetrySender sender;
        ReaderRun run(cfgFor(sender), &sender);
        ASSERT_TRUE(sender.waitForConnections(1, patience));
        ASSERT_TRUE(run.waitOnline(true, patience));
        const auto down = std::chrono::steady_clock::now();
        sender.close();
        ASSERT_TRUE(run.waitOnline(false, patience));
        const auto asked = std::chrono::steady_clock::now();
        run.terminate();
        ASSERT_TRUE(run.waitEnded(patience));
        const auto ended = std::chrono::steady_clock::now();
        if (seconds(asked - down) >= 1.0) continue;  // perhaps not within the wait
        EXPECT_GE(seconds(ended - down), minGap) << "the thread ended before its wait was over";
        EXPECT_FALSE(run.info()->srcIsOnline);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(sender.connectionCount(), 1) << "no new attempt after termination";
        return;
    }
    GTEST_SKIP() << "the termination could not be asked early in the wait in 5 rounds";
}

}  // namespace
}  // namespace korvel::testing
