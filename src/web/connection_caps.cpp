#include "web/connection_caps.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel {
namespace {

// A connection's mark: busy, closed to make room (evicted), or else the number in the
// sequence of marks from which on it waits; the lower, the longer it has waited.
constexpr std::uint64_t busy = 0;
constexpr std::uint64_t evicted = std::numeric_limits<std::uint64_t>::max();

bool isWaiting(std::uint64_t mark) {
    return mark != busy && mark != evicted;
}

}  // namespace

struct ConnectionCount::Entry {
    Entry(std::string p, SocketHandle s, std::uint64_t since)
        : peer(std::move(p)), socket(s), mark(since) {}
    const std::string peer;
    const SocketHandle socket;
    // Moved by the owner from busy to waiting and back, by eviction (under the lock) from
    // waiting to evicted, which it never leaves.
    std::atomic<std::uint64_t> mark;
};

struct ConnectionCount::State {
    State(ConnectionCaps c, Shutdown s, HasUnread u)
        : caps(c), shutdown(std::move(s)), hasUnread(std::move(u)) {}
    const ConnectionCaps caps;
    const Shutdown shutdown;
    const HasUnread hasUnread;
    std::atomic<std::uint64_t> sequence{1};
    std::mutex lock;
    // Under the lock: every connection whose slot lives, the count of those that are not
    // evicted, in all and by address, and the count of evicted ones.
    std::list<Entry> entries;
    std::size_t total = 0;
    std::unordered_map<std::string, std::size_t> byPeer;
    std::size_t closing = 0;

    std::size_t countOf(const std::string& peer) const {
        const auto it = byPeer.find(peer);
        return it == byPeer.end() ? 0 : it->second;
    }

    void uncount(const std::string& peer) {
        --total;
        const auto it = byPeer.find(peer);
        if (--it->second == 0) byPeer.erase(it);
    }

    // Closes the connection that has waited longest of those that `candidate` takes and whose
    // request has not come; false when none is left, or too many closed ones are still ending.
    template <class Candidate>
    bool evictOldest(Candidate candidate) {
        if (closing >= caps.closing) return false;
        std::vector<std::pair<std::uint64_t, Entry*>> waiting;
        for (Entry& e : entries) {
            const std::uint64_t mark = e.mark.load();
            if (isWaiting(mark) && candidate(e)) waiting.emplace_back(mark, &e);
        }
        std::sort(waiting.begin(), waiting.end());  // marks are unique: longest waiting first
        for (auto [since, e] : waiting) {
            // bytes that have come are a request that its thread has still to read: busy
            if (hasUnread(e->socket)) continue;
            // it may have become busy since: then the next one is tried
            if (!e->mark.compare_exchange_strong(since, evicted)) continue;
            uncount(e->peer);
            ++closing;
            shutdown(e->socket);
            return true;
        }
        return false;
    }
};

ConnectionCount::ConnectionCount(ConnectionCaps caps, Shutdown shutdown, HasUnread hasUnread)
    : state_(std::make_shared<State>(caps, std::move(shutdown), std::move(hasUnread))) {}

ConnectionCount::Slot::Slot(std::shared_ptr<State> state, std::list<Entry>::iterator entry)
    : state_(std::move(state)), entry_(entry) {}

ConnectionCount::Slot::~Slot() {
    if (!state_) return;  // moved from
    const std::lock_guard<std::mutex> guard(state_->lock);
    if (entry_->mark.load() == evicted) {
        --state_->closing;
    } else {
        state_->uncount(entry_->peer);
    }
    state_->entries.erase(entry_);
}

bool ConnectionCount::Slot::markWaiting() {
    const std::uint64_t mark = entry_->mark.load();
    if (mark == evicted) return false;
    // only the owner leaves busy, so no eviction comes between
    if (mark == busy) entry_->mark.store(state_->sequence.fetch_add(1, std::memory_order_relaxed));
    return true;
}

bool ConnectionCount::Slot::markBusy() {
    std::uint64_t mark = entry_->mark.load();
    if (mark == evicted) return false;
    return mark == busy || entry_->mark.compare_exchange_strong(mark, busy);
}

std::optional<ConnectionCount::Slot> ConnectionCount::admit(const std::string& peer,
                                                            SocketHandle socket) {
    State& s = *state_;
    const std::lock_guard<std::mutex> guard(s.lock);
    // The local computer is held to the per-address cap like any other: at it, a new local
    // connection closes the local one that has waited longest, never another address's. A
    // browser there needs a few connections, and its reserve lies within the cap.
    if (s.countOf(peer) >= s.caps.perPeer &&
        !s.evictOldest([&](const Entry& e) { return e.peer == peer; }))
        return std::nullopt;
    // Up to localReserve of the local computer's connections do not count in the total, so
    // closing one of those makes room only when the local computer holds more.
    const std::size_t localAfter = s.countOf(localPeer) + (peer == localPeer ? 1 : 0);
    const std::size_t countedAfter = s.total + 1 - std::min(localAfter, s.caps.localReserve);
    if (countedAfter > s.caps.total && !s.evictOldest([&](const Entry& e) {
            return e.peer != localPeer || localAfter > s.caps.localReserve;
        }))
        return std::nullopt;
    ++s.total;
    ++s.byPeer[peer];
    s.entries.emplace_back(peer, socket, s.sequence.fetch_add(1, std::memory_order_relaxed));
    return Slot(state_, std::prev(s.entries.end()));
}

}  // namespace korvel
