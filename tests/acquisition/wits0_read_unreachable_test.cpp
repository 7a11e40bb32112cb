// The acquisition thread when the telemetry computer cannot be reached: the link stays down
// and a new attempt follows every 2 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_run.hpp"

namespace korvel::testing {
namespace {

constexpr double minGap = 1.9;
constexpr double maxGap = 6.0;

// The moments at which the holder gets a new record, for as long as `span` lasts; and
// whether the link was ever shown up meanwhile.
struct Replacements {
    std::vector<std::chrono::steady_clock::time_point> at;
    bool everOnline = false;
};

Replacements watch(const ReaderRun& run, std::chrono::milliseconds span, std::size_t enough) {
    Replacements r;
    auto last = run.info();
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end && r.at.size() < enough) {
        const auto now = run.info();
        if (now->srcIsOnline) r.everOnline = true;
        if (now != last) {
            r.at.push_back(std::chrono::steady_clock::now());
            last = now;
        }
        std::this_thread::sleep_for(2ms);
    }
    return r;
}

TEST(ReaderUnreachableTest, NothingListeningRetriesEveryTwoSeconds) {
    startTestSockets();
    const std::uint16_t port = unusedLoopbackPort(LoopbackFamily::v4);
    ReaderRun run(cfgFor("127.0.0.1", port));
    // The first attempt fails at once and its wait begins with a replacement of the record.
    const Replacements first = watch(run, 3s, 1);
    ASSERT_EQ(first.at.size(), 1u);
    EXPECT_FALSE(first.everOnline);
    EXPECT_FALSE(run.info()->srcIsOnline);

    std::this_thread::sleep_for(500ms);
    std::unique_ptr<TelemetrySender> sender;
    try {
        sender =
            std::make_unique<TelemetrySender>(TelemetrySender::Options{LoopbackFamily::v4, port});
    } catch (const std::exception& e) {
        GTEST_SKIP() << "the port was taken meanwhile: " << e.what();
    }
    EXPECT_FALSE(run.info()->srcIsOnline);
    ASSERT_TRUE(sender->waitForConnections(1, 8s));
    const double gap = seconds(sender->acceptedAt(0) - first.at[0]);
    EXPECT_GE(gap, minGap);
    EXPECT_LE(gap, maxGap);
    EXPECT_TRUE(run.waitOnline(true, 5s));
    run.terminate();
    sender->closeAll();
    EXPECT_TRUE(run.waitEnded(5s));
}

TEST(ReaderUnreachableTest, NameThatDoesNotResolve) {
    startTestSockets();
    // A label longer than 63 bytes cannot be put into a query, so the resolver fails without
    // asking any name server.
    const std::string host = std::string(70, 'x') + ".invalid";
    ReaderRun run(cfgFor(host, 5021));
    const Replacements r = watch(run, 7s, 2);
    ASSERT_EQ(r.at.size(), 2u);
    const double gap = seconds(r.at[1] - r.at[0]);
    EXPECT_GE(gap, minGap);
    EXPECT_LE(gap, maxGap);
    EXPECT_FALSE(r.everOnline);
    EXPECT_FALSE(run.info()->srcIsOnline);
    EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace korvel::testing
