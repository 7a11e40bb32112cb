#include "web/connection_caps.hpp"

#include <mutex>
#include <unordered_map>

namespace korvel {

struct ConnectionCount::Slot::State {
    explicit State(ConnectionCaps c) : caps(c) {}
    const ConnectionCaps caps;
    std::mutex lock;
    std::size_t total = 0;
    std::unordered_map<std::string, std::size_t> byPeer;
};

ConnectionCount::ConnectionCount(ConnectionCaps caps)
    : state_(std::make_shared<Slot::State>(caps)) {}

ConnectionCount::Slot::Slot(std::shared_ptr<State> state, std::string peer)
    : state_(std::move(state)), peer_(std::move(peer)) {}

ConnectionCount::Slot::~Slot() {
    if (!state_) return;  // moved from
    const std::lock_guard<std::mutex> guard(state_->lock);
    --state_->total;
    const auto it = state_->byPeer.find(peer_);
    if (--it->second == 0) state_->byPeer.erase(it);
}

std::optional<ConnectionCount::Slot> ConnectionCount::admit(const std::string& peer) {
    {
        const std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->total >= state_->caps.total) return std::nullopt;
        std::size_t& fromPeer = state_->byPeer[peer];
        if (fromPeer >= state_->caps.perPeer) return std::nullopt;
        ++fromPeer;
        ++state_->total;
    }
    return Slot(state_, peer);
}

}  // namespace korvel
