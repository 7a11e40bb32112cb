// Runs the acquisition thread for one test: against a telemetry sender on the loopback
// interface, with its own holder and lifecycle record, ending it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "acquisition/wits0_read.hpp"
#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/terminator.hpp"
#include "support/telemetry_sender.hpp"

namespace korvel::testing {

using namespace std::chrono_literals;

// How long a test waits for something that must come: far beyond what it takes on an idle
// machine, so that a loaded one (sanitizers, Wine, a shared runner) gets there too. A wait
// that is met returns at once.
inline constexpr auto patience = 30s;

inline ProgCfg cfgFor(std::string host, std::int32_t port) {
    ProgCfg cfg;
    cfg.srcHost = std::move(host);
    cfg.srcPort = port;
    return cfg;
}

inline ProgCfg cfgFor(const TelemetrySender& sender) {
    return cfgFor(sender.host(), sender.port());
}

class ReaderRun {
  public:
    // Starts the thread at once. When the run ends, `sender` (if given) closes its connections
    // so that a receive waiting on a silent connection returns.
    explicit ReaderRun(ProgCfg cfg, TelemetrySender* sender = nullptr)
        : holder_(initInfo()),
          td_(terminatorInit()),
          st_(std::make_shared<State>()),
          sender_(sender) {
        thread_ = std::thread([cfg, holder = holder_, td = td_, st = st_] {
            try {
                witsReadThread(cfg, holder, td);
            } catch (const std::exception& e) {
                st->failure = e.what();
                st->failed = true;
            }
            st->ended = true;
        });
    }

    ~ReaderRun() {
        terminate();
        if (sender_) sender_->closeAll();
        if (waitEnded(patience)) {
            thread_.join();
        } else {
            ADD_FAILURE() << "the acquisition thread did not end";
            thread_.detach();  // it holds only shared state of its own
        }
        EXPECT_FALSE(st_->failed) << st_->failure;
    }

    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;

    std::shared_ptr<const CurInfo> info() const { return getInfo(holder_); }
    void terminate() { terminatorTerminate(td_, 0); }
    bool ended() const { return st_->ended; }
    bool waitEnded(std::chrono::milliseconds timeout) const {
        return waitUntil([&] { return ended(); }, timeout);
    }
    bool waitOnline(bool online, std::chrono::milliseconds timeout) const {
        return waitUntil([&] { return info()->srcIsOnline == online; }, timeout);
    }
    template <class Pred>
    bool waitInfo(Pred pred, std::chrono::milliseconds timeout) const {
        return waitUntil([&] { return pred(*info()); }, timeout);
    }
    // Waits until the holder holds another record than `old`.
    bool waitReplaced(const std::shared_ptr<const CurInfo>& old,
                      std::chrono::milliseconds timeout) const {
        return waitUntil([&] { return info() != old; }, timeout);
    }

  private:
    struct State {
        std::atomic<bool> ended{false};
        std::atomic<bool> failed{false};
        std::string failure;
    };
    InfoHolderPtr holder_;
    TerminatorData td_;
    std::shared_ptr<State> st_;
    TelemetrySender* sender_;
    std::thread thread_;
};

inline double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace korvel::testing
