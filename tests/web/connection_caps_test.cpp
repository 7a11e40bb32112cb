#include "web/connection_caps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

using Handle = ConnectionCount::SocketHandle;

// The shutdowns that eviction asked for, by socket handle.
struct Shutdowns {
    std::mutex lock;
    std::vector<Handle> handles;

    ConnectionCount::Shutdown recorder() {
        return [this](Handle h) {
            const std::lock_guard<std::mutex> guard(lock);
            handles.push_back(h);
        };
    }
};

// The sockets in whose receive buffers bytes wait, and every socket that was asked.
struct Unread {
    std::mutex lock;
    std::vector<Handle> pending;
    std::vector<Handle> asked;

    ConnectionCount::HasUnread query() {
        return [this](Handle h) {
            const std::lock_guard<std::mutex> guard(lock);
            asked.push_back(h);
            return std::find(pending.begin(), pending.end(), h) != pending.end();
        };
    }
};

ConnectionCount::HasUnread nothingUnread() {
    return [](Handle) { return false; };
}

const std::string lan1 = "127.0.0.21";
const std::string lan2 = "127.0.0.22";
const std::string lan3 = "127.0.0.23";
const std::string lan4 = "127.0.0.24";
const std::string lan5 = "127.0.0.25";
const std::string local = "127.0.0.1";

TEST(ConnectionCountTest, ANewConnectionAtACapClosesTheOldestWaitingOneThatMakesRoom) {
    constexpr ConnectionCaps caps{2, 4, 1, 8};
    struct Held {
        std::string peer;
        bool busy;
        bool unread = false;  // its request has come, and its thread has not read it yet
    };
    struct Case {
        const char* name;
        std::vector<Held> held;  // admitted in this order: the first has waited longest
        std::string newcomer;
        std::optional<std::size_t> closed;  // which one makes room
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"own cap, the oldest waits", {{lan1, false}, {lan1, false}}, lan1, 0, true},
        {"own cap, the oldest busy", {{lan1, true}, {lan1, false}}, lan1, 1, true},
        {"own cap, another address waits longer",
         {{lan2, false}, {lan1, false}, {lan1, false}},
         lan1,
         1,
         true},
        {"own cap, all busy", {{lan2, false}, {lan1, true}, {lan1, true}}, lan1, {}, false},
        {"total, the oldest waiting of any address",
         {{lan1, true}, {lan2, false}, {lan3, false}, {lan4, true}},
         lan5,
         1,
         true},
        {"total, all busy",
         {{lan1, true}, {lan2, true}, {lan3, true}, {lan4, true}},
         lan5,
         {},
         false},
        {"the local reserve",
         {{lan1, true}, {lan2, true}, {lan3, true}, {lan4, true}},
         local,
         {},
         true},
        {"local past its reserve, all busy",
         {{lan1, true}, {lan2, true}, {lan3, true}, {lan4, true}, {local, true}},
         local,
         {},
         false},
        {"local past its reserve closes a waiting one",
         {{lan1, true}, {lan2, false}, {lan3, true}, {lan4, true}, {local, false}},
         local,
         1,
         true},
        {"closing the local one in its reserve makes no room for another address",
         {{lan1, true}, {lan2, true}, {lan3, true}, {lan4, true}, {local, false}},
         lan5,
         {},
         false},
        {"a local one past the reserve makes room for another address",
         {{lan1, true}, {lan2, true}, {lan3, true}, {local, false}, {local, false}},
         lan5,
         3,
         true},
        {"the local computer at its own cap", {{local, false}, {local, true}}, local, 0, true},
        {"own cap, the oldest has its request unread",
         {{lan1, false, true}, {lan1, false}},
         lan1,
         1,
         true},
        {"own cap, every waiting one has its request unread",
         {{lan1, false, true}, {lan1, false, true}},
         lan1,
         {},
         false},
        {"total, past the oldest with its request unread to the next of any address",
         {{lan1, false, true}, {lan2, true}, {lan3, false}, {lan4, false}},
         lan5,
         2,
         true},
        {"total, every waiting one has its request unread",
         {{lan1, false, true}, {lan2, true}, {lan3, false, true}, {lan4, true}},
         lan5,
         {},
         false},
        {"local past its reserve, its request unread",
         {{lan1, true}, {lan2, true}, {lan3, true}, {lan4, true}, {local, false, true}},
         local,
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shutdowns shut;
        Unread unread;
        ConnectionCount count(caps, shut.recorder(), unread.query());
        std::vector<ConnectionCount::Slot> slots;
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            auto slot = count.admit(c.held[i].peer, 100 + i);
            ASSERT_TRUE(slot.has_value()) << i;
            if (c.held[i].unread) unread.pending.push_back(100 + i);
            if (c.held[i].busy) {
                ASSERT_TRUE(slot->markBusy());
            } else {
                ASSERT_TRUE(slot->markWaiting());
            }
            slots.push_back(std::move(*slot));
        }
        unread.asked.clear();
        const auto newcomer = count.admit(c.newcomer, 99);
        EXPECT_EQ(newcomer.has_value(), c.admitted);
        if (c.closed) {
            EXPECT_EQ(shut.handles, std::vector<Handle>{100 + *c.closed});
        } else {
            EXPECT_TRUE(shut.handles.empty());
        }
        // only waiting connections are asked, each at most once
        for (const Handle h : unread.asked) EXPECT_FALSE(c.held.at(h - 100).busy) << h;
        std::sort(unread.asked.begin(), unread.asked.end());
        EXPECT_EQ(std::adjacent_find(unread.asked.begin(), unread.asked.end()), unread.asked.end());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // a closed connection learns it at its next mark; the others go on
            const bool closed = c.closed == i;
            EXPECT_EQ(slots[i].markBusy(), !closed) << i;
            EXPECT_EQ(slots[i].markWaiting(), !closed) << i;
        }
    }
}

TEST(ConnectionCountTest, AConnectionWaitsFromItsLastMarkOrItsAdmission) {
    Shutdowns shut;
    ConnectionCount count({3, 10, 0, 8}, shut.recorder(), nothingUnread());
    auto first = count.admit(lan1, 1);
    auto second = count.admit(lan1, 2);
    auto third = count.admit(lan1, 3);
    // the first has had a request and waits again: now it has waited the shortest time
    ASSERT_TRUE(first->markBusy());
    ASSERT_TRUE(first->markWaiting());
    // marking waiting again does not renew the time
    ASSERT_TRUE(second->markWaiting());
    // the third's thread has marked nothing yet: it has waited since its admission, longer
    // than the first
    auto fourth = count.admit(lan1, 4);
    ASSERT_TRUE(fourth.has_value());
    EXPECT_EQ(shut.handles, std::vector<Handle>{2});
    ASSERT_TRUE(count.admit(lan1, 5).has_value());
    EXPECT_EQ(shut.handles, (std::vector<Handle>{2, 3}));
    EXPECT_FALSE(third->markBusy());  // closed to make room
}

TEST(ConnectionCountTest, SlotsGiveTheirPlaceBackOnceAndHandlesAreUsedOnlyWhileTheyLive) {
    Shutdowns shut;
    Unread unread;
    ConnectionCount count({1, 1, 0, 1}, shut.recorder(), unread.query());
    auto a = count.admit(lan1, 1);
    auto b = count.admit(lan1, 2);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(shut.handles, std::vector<Handle>{1});
    EXPECT_FALSE(a->markWaiting());
    // one closed connection is still ending, the most that these caps allow: no more room,
    // and nobody is asked
    unread.asked.clear();
    EXPECT_FALSE(count.admit(lan2, 3).has_value());
    EXPECT_TRUE(unread.asked.empty());
    a.reset();
    // the closed one gave its place back when it was closed, not again now; its socket, which
    // its owner may close from now on, is neither asked nor shut down again
    auto c = count.admit(lan2, 3);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(shut.handles, (std::vector<Handle>{1, 2}));
    EXPECT_EQ(unread.asked, std::vector<Handle>{2});
    b.reset();
    c.reset();
    // all places are back
    auto d = count.admit(lan3, 4);
    ASSERT_TRUE(d.has_value());
    ASSERT_TRUE(d->markBusy());
    unread.asked.clear();
    EXPECT_FALSE(count.admit(lan4, 5).has_value());
    EXPECT_TRUE(unread.asked.empty()) << "a busy connection was asked";
}

TEST(ConnectionCountTest, MarksRaceWithEvictionAndEachConnectionIsClosedOnce) {
    constexpr int connections = 200;
    Shutdowns shut;
    ConnectionCount count({4, 4, 0, 1000}, shut.recorder(), nothingUnread());
    std::atomic<int> ended{0};
    std::vector<std::thread> owners;
    int admitted = 0;
    for (int i = 0; i < connections; ++i) {
        auto slot = count.admit(lan1, static_cast<Handle>(i));
        if (!slot) {
            std::this_thread::yield();  // all four busy this moment
            --i;
            continue;
        }
        ++admitted;
        owners.emplace_back([&ended, i, s = std::move(*slot)]() mutable {
            // requests one after the other until the connection is closed to make room
            while (s.markWaiting() && s.markBusy()) {
            }
            ++ended;
        });
        // the last four are never closed; all others are, one by each later admission
        if (i >= 4) {
            while (ended.load() < i - 3) std::this_thread::yield();
        }
    }
    EXPECT_EQ(admitted, connections);
    EXPECT_EQ(ended.load(), connections - 4);
    {
        const std::lock_guard<std::mutex> guard(shut.lock);
        std::vector<Handle> sorted = shut.handles;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_LE(sorted.size(), static_cast<std::size_t>(connections - 4));
    }
    // four more close the last four, and their owners end
    std::vector<ConnectionCount::Slot> newcomers;
    while (newcomers.size() < 4) {
        if (auto slot = count.admit(lan1, 1000 + newcomers.size())) {
            ASSERT_TRUE(slot->markBusy());
            newcomers.push_back(std::move(*slot));
        }
        std::this_thread::yield();
    }
    for (auto& t : owners) t.join();
    EXPECT_EQ(ended.load(), connections);
}

}  // namespace
}  // namespace korvel
