#include "core/terminator.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace korvel {
namespace {

void endProcessForMainThread(std::thread::id, std::int32_t seconds) {
    std::fprintf(stderr, "KorvelHTTP: the main thread did not end within %d s of the stop\n",
                 static_cast<int>(seconds));
    std::fflush(stderr);
    std::_Exit(1);
}

std::atomic<MainThreadKiller> mainThreadKiller{&endProcessForMainThread};
std::atomic<MainWindowCloser> mainWindowCloser{nullptr};

}  // namespace

void OneShotEvent::trySet(bool value) {
    {
        std::lock_guard lock(m_);
        if (set_) return;
        set_ = true;
        value_ = value;
    }
    cv_.notify_all();
}

bool OneShotEvent::wait() const {
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return set_; });
    return value_;
}

TerminatorData terminatorInit(WindowHandle wnd) {
    return TerminatorData{std::make_shared<TerminatorCells>(), std::this_thread::get_id(), wnd};
}

TerminatorData terminatorInit() {
    return terminatorInit(nullptr);
}

TerminatorData terminatorSetMainWnd(const TerminatorData& td, WindowHandle wnd) {
    TerminatorData copy = td;
    copy.mainWinHandle = wnd;
    return copy;
}

void terminatorAddInitStep(const TerminatorData& td, std::int32_t k) {
    std::lock_guard lock(td.cells->initStepMutex);
    // 32-bit signed addition that wraps instead of overflowing
    td.cells->initStep = static_cast<std::int32_t>(static_cast<std::uint32_t>(td.cells->initStep) +
                                                   static_cast<std::uint32_t>(k));
}

std::int32_t terminatorGetInitStep(const TerminatorData& td) {
    std::lock_guard lock(td.cells->initStepMutex);
    return td.cells->initStep;
}

bool terminatorIsActive(const TerminatorData& td) {
    return td.cells->flag.load();
}

void terminatorTerminate(const TerminatorData& td, std::int32_t n) {
    td.cells->flag.store(true);
    td.cells->waitEv.trySet(true);
    if (td.mainWinHandle != nullptr) {
        if (const MainWindowCloser close = mainWindowCloser.load()) close(td.mainWinHandle);
    }
    // The wait is n million microseconds in a 32-bit signed integer: n above 2147 does not
    // fit and is taken as 2147; n of 0 or below starts no watchdog.
    const std::int32_t seconds = n > 2147 ? 2147 : n;
    if (seconds <= 0) return;
    const std::thread::id mainThread = td.mainThreadId;
    std::thread([mainThread, seconds] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            mainThreadKiller.load()(mainThread, seconds);
        }
    }).detach();
}

void terminatorWait(const TerminatorData& td) {
    td.cells->waitEv.wait();
}

ExitHold terminatorHoldExit(const TerminatorData& td) {
    std::shared_ptr<TerminatorCells> cells = td.cells;
    {
        std::lock_guard lock(cells->exitHoldsMutex);
        ++cells->exitHolds;
    }
    // The hold owns nothing; its deleter gives the count back, also when the hold's own
    // allocation fails.
    return ExitHold(nullptr, [cells](const void*) {
        {
            std::lock_guard lock(cells->exitHoldsMutex);
            --cells->exitHolds;
        }
        cells->exitHoldsReleased.notify_all();
    });
}

bool terminatorAwaitExitHolds(const TerminatorData& td, std::chrono::milliseconds bound) {
    TerminatorCells& cells = *td.cells;
    std::unique_lock lock(cells.exitHoldsMutex);
    return cells.exitHoldsReleased.wait_for(lock, bound, [&] { return cells.exitHolds == 0; });
}

void setMainThreadKiller(MainThreadKiller killer) {
    mainThreadKiller.store(killer);
}

void setMainWindowCloser(MainWindowCloser closer) {
    mainWindowCloser.store(closer);
}

}  // namespace korvel
