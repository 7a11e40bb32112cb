// The acquisition thread when the telemetry computer cannot be reached: the link stays down
// and a new attempt follows every 2 s.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader_run.hpp"

namespace korvel::testing {
namespace {

// The reconnect wait is 2 s. A gap is taken from the earliest moment its first event may
// have had and compared with the wait, and taken from the latest one and compared with the
// upper bound; so neither fails for a test thread that a loaded machine lets look late. The
// upper bound leaves room for the attempt itself on such a machine.
constexpr double minGap = 1.9;
constexpr double maxGap = 15.0;

using TimePoint = std::chrono::steady_clock::time_point;

// A new record in the holder: put there after `before` (the last look that still saw the
// old one began then) and before `after` (the look that saw it ended then).
struct Replacement {
    TimePoint before;
    TimePoint after;
    bool online = false;
};

// The replacements of the holder's record until `enough` have come, `stop` says so (it is
// asked before every look, with the replacements so far), or the patience is over.
using StopWatching = std::function<bool(const std::vector<Replacement>&)>;
std::vector<Replacement> watch(
    const ReaderRun& run, std::size_t enough,
    const StopWatching& stop = [](const auto&) { return false; }) {
    std::vector<Replacement> r;
    auto lookedAt = std::chrono::steady_clock::now();
    auto last = run.info();
    const auto end = lookedAt + patience;
    while (r.size() < enough && !stop(r) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(2ms);
        const auto lookStarts = std::chrono::steady_clock::now();
        const auto now = run.info();
        if (now != last) {
            r.push_back({lookedAt, std::chrono::steady_clock::now(), now->srcIsOnline});
            last = now;
        }
        lookedAt = lookStarts;
    }
    return r;
}

TEST(ReaderUnreachableTest, NothingListeningRetriesEveryTwoSeconds) {
    startTestSockets();
    const std::uint16_t port = unusedLoopbackPort(LoopbackFamily::v4);
    ReaderRun run(cfgFor("127.0.0.1", port));
    // The first attempt fails at once and its wait begins with a replacement of the record.
    std::vector<Replacement> r = watch(run, 1);
    ASSERT_EQ(r.size(), 1u);

    // Half a second into the wait something listens on the port. Should the test thread come
    // to it only after the next attempt, the attempt that connects follows a later failure:
    // the watch goes on through every replacement until the link is up.
    std::unique_ptr<TelemetrySender> sender;
    std::size_t beforeListening = 0;
    std::string taken;
    const std::vector<Replacement> later = watch(run, 100, [&](const auto& seen) {
        if (!taken.empty()) return true;
        if (sender) return !seen.empty() && seen.back().online;
        if (std::chrono::steady_clock::now() < r[0].after + 500ms) return false;
        beforeListening = 1 + seen.size();
        try {
            sender = std::make_unique<TelemetrySender>(
                TelemetrySender::Options{LoopbackFamily::v4, port});
        } catch (const std::exception& e) {
            taken = e.what();
        }
        return false;
    });
    if (!taken.empty()) GTEST_SKIP() << "the port was taken meanwhile: " << taken;
    ASSERT_TRUE(sender) << "the listener was not started within the patience";
    r.insert(r.end(), later.begin(), later.end());
    for (std::size_t i = 0; i < beforeListening; ++i)
        EXPECT_FALSE(r[i].online) << "up while nothing listened, replacement " << i;
    ASSERT_GE(r.size(), beforeListening + 1) << "no attempt after the listener was started";
    ASSERT_TRUE(r.back().online) << "no connection once something listens";
    ASSERT_TRUE(sender->waitForConnections(1, patience));
    // The connection followed the wait that the last failure began.
    const Replacement& failure = r[r.size() - 2];
    EXPECT_FALSE(failure.online);
    EXPECT_GE(seconds(sender->acceptedAt(0) - failure.before), minGap);
    EXPECT_LE(seconds(sender->acceptedAt(0) - failure.after), maxGap);
    run.terminate();
    sender->closeAll();
    EXPECT_TRUE(run.waitEnded(patience));
}

TEST(ReaderUnreachableTest, NameThatDoesNotResolve) {
    startTestSockets();
    // A label longer than 63 bytes cannot be put into a query, so the resolver fails without
    // asking any name server.
    const std::string host = std::string(70, 'x') + ".invalid";
    ReaderRun run(cfgFor(host, 5021));
    const std::vector<Replacement> r = watch(run, 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_GE(seconds(r[1].after - r[0].before), minGap);
    EXPECT_LE(seconds(r[1].before - r[0].after), maxGap);
    EXPECT_FALSE(r[0].online);
    EXPECT_FALSE(r[1].online);
    EXPECT_FALSE(run.info()->srcIsOnline);
    EXPECT_FALSE(run.ended());
}

}  // namespace
}  // namespace korvel::testing
