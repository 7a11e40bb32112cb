// The acquisition thread when the telemetry computer ends the connection, or an unfinished
// frame fills the receive buffer: the link goes down at once and comes back 2 s later.
#include <gtest/gtest.h>

#include <string>

#include "acquisition/wits0_frame.hpp"
#include "reader_run.hpp"

namespace korvel::testing {
namespace {

constexpr auto patience = 5s;
// The reconnect wait is 2 s; the clocks of the two sides may differ by a few milliseconds.
constexpr double minGap = 1.9;
constexpr double maxGap = 6.0;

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

        auto down = TelemetrySender::Clock::now();
        switch (c.how) {
            case LinkEnd::close:
                sender.close();
                break;
            case LinkEnd::reset:
                sender.reset();
                break;
            case LinkEnd::unfinishedFrame:
                ASSERT_TRUE(sender.send("&&\r\n" + std::string(witsBufferSize - 4, 'x')));
                ASSERT_TRUE(sender.waitForPeerClose(0, patience)) << "the reader did not close";
                down = *sender.peerClosedAt(0);
                break;
        }
        ASSERT_TRUE(run.waitOnline(false, 1s)) << "the link is not shown down at once";
        ASSERT_TRUE(sender.waitForConnections(2, 8s)) << "no new connection";
        const double gap = seconds(sender.acceptedAt(1) - down);
        EXPECT_GE(gap, minGap);
        EXPECT_LE(gap, maxGap);
        EXPECT_TRUE(run.waitOnline(true, patience));
        EXPECT_EQ(run.info()->zaboy, "kept") << "the values stay across the reconnect";
        EXPECT_EQ(sender.bytesReceived(1), 0u);
    }
}

TEST(ReaderReconnectTest, TerminationDuringTheWaitEndsAfterIt) {
    TelemetrySender sender;
    ReaderRun run(cfgFor(sender), &sender);
    ASSERT_TRUE(sender.waitForConnections(1, patience));
    ASSERT_TRUE(run.waitOnline(true, patience));
    sender.close();
    ASSERT_TRUE(run.waitOnline(false, 1s));
    const auto asked = std::chrono::steady_clock::now();
    run.terminate();
    ASSERT_TRUE(run.waitEnded(patience));
    const double took = seconds(std::chrono::steady_clock::now() - asked);
    EXPECT_GE(took, 0.5) << "the thread ended before its wait was over";
    EXPECT_FALSE(run.info()->srcIsOnline);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sender.connectionCount(), 1) << "no new attempt after termination";
}

}  // namespace
}  // namespace korvel::testing
