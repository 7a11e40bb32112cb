// The lifecycle coordinator: termination flag, termination event, start-up step counter, and
// the main thread and hidden window that a termination request must reach.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/window_handle.hpp"

namespace korvel {

// A one-shot event carrying a Boolean: once set it stays set and wakes every waiter.
class OneShotEvent {
  public:
    // Sets the event with `value` unless it is set already; never waits.
    void trySet(bool value);
    bool wait() const;

  private:
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    bool set_ = false;
    bool value_ = false;
};

// The cells that every copy of a TerminatorData shares: the three of the lifecycle, and the
// count of what the end of the program waits for.
struct TerminatorCells {
    std::atomic<bool> flag{false};
    OneShotEvent waitEv;
    std::mutex initStepMutex;
    std::int32_t initStep = 0;
    std::mutex exitHoldsMutex;
    std::condition_variable exitHoldsReleased;
    std::int32_t exitHolds = 0;
};

struct TerminatorData {
    std::shared_ptr<TerminatorCells> cells;
    std::thread::id mainThreadId;
    WindowHandle mainWinHandle = nullptr;
};

TerminatorData terminatorInit(WindowHandle wnd);
// The form start-up uses: no window yet.
TerminatorData terminatorInit();
TerminatorData terminatorSetMainWnd(const TerminatorData& td, WindowHandle wnd);
void terminatorAddInitStep(const TerminatorData& td, std::int32_t k);
std::int32_t terminatorGetInitStep(const TerminatorData& td);
bool terminatorIsActive(const TerminatorData& td);
// Requests termination; with n above 0 a watchdog ends the program n seconds later.
void terminatorTerminate(const TerminatorData& td, std::int32_t n);
// Nothing in the program calls it.
void terminatorWait(const TerminatorData& td);

// Something the end of the program waits for, for a short while: the answer to a stop
// request, which the program would otherwise cut off as it ends. Released when the last copy
// of the hold is destroyed.
using ExitHold = std::shared_ptr<const void>;
// Holds back the end of the program until the hold is released.
ExitHold terminatorHoldExit(const TerminatorData& td);
// Waits until no hold is left, at most `bound`; true when none is left.
bool terminatorAwaitExitHolds(const TerminatorData& td, std::chrono::milliseconds bound);

// What the watchdog does to a main thread that has not ended in time: report on standard
// error and end the process with exit status 1. Replaceable so that tests can observe it.
using MainThreadKiller = void (*)(std::thread::id mainThread, std::int32_t seconds);
void setMainThreadKiller(MainThreadKiller killer);

// How a termination request reaches the hidden main window: the shell installs the closer
// before it creates the window, and the closer posts WM_CLOSE to it. Without a closer the
// request posts nothing.
using MainWindowCloser = void (*)(WindowHandle wnd);
void setMainWindowCloser(MainWindowCloser closer);

}  // namespace korvel
