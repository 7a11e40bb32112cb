/*
 * Runs the real message loop against a hidden tray window, with the recording shell calls linked
 * in. It checks that a termination request from another thread, or on POSIX a SIGTERM or SIGINT,
 * ends simpleMainWinMsgsLoop after the window is destroyed. The last recorded tray call must be a
 * delete for that window, and findWindow must no longer find it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "notify_capture.hpp"
#include "shell/find_window.hpp"
#include "shell/tray_icon.hpp"
#include "shell/tray_window.hpp"
#include "shell/winapi_pointers.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvel {
namespace {

const std::string url = "http://127.0.0.1/info";

// A fresh hidden window: the first through trayIconInit, later ones (the class exists by
// then) straight from the window calls.
WindowHandle newHiddenWindow(const TerminatorData& td) {
    // Function-static, so only the first call in the process goes through trayIconInit, which
    // registers the window class; each later call just creates a window with its own TrayContext.
    static bool classRegistered = false;
    if (!classRegistered) {
        classRegistered = true;
        const auto tray = trayIconInit(td, url);
        return tray ? tray->wnd : nullptr;
    }
    return createTrayWindow(getModuleHandle(), std::make_unique<TrayContext>(td, url));
}

void expectWindowGone(WindowHandle wnd) {
    // Reads the last record sent, so any tray call made after the delete on WM_DESTROY would fail
    // these checks.
    ASSERT_FALSE(test::sentRecords.empty());
    const auto& last = test::sentRecords.back();
    EXPECT_EQ(last.message, nIM_DELETE) << "the icon is removed on WM_DESTROY";
    EXPECT_EQ(last.record.hWnd, wnd);
    EXPECT_EQ(last.record.uFlags, 0u);
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), nullptr) << "the mark is gone";
}

TEST(MessageLoopTest, TerminationRequestFromAnotherThreadEndsTheLoop) {
    const TerminatorData td = terminatorInit();
    const WindowHandle wnd = newHiddenWindow(td);
    ASSERT_NE(wnd, nullptr);
    test::sentRecords.clear();
    test::openedAddresses.clear();
    const TerminatorData running = terminatorSetMainWnd(td, wnd);

    std::thread other([running, wnd] {
        terminatorAddInitStep(running, 1);
        // Posts a user message with the double-click code as lParam straight to the window; its
        // effect shows in the opened addresses checked after the loop.
        imported::postMessage(wnd, wM_USER, 0, wM_LBUTTONDBLCLK);  // to the window procedure
        terminatorTerminate(running, 0);                           // posts WM_CLOSE
    });
    simpleMainWinMsgsLoop();
    other.join();

    // Exactly one address was opened: the url the window was created with.
    EXPECT_EQ(test::openedAddresses, (std::vector<std::string>{url}));
    expectWindowGone(wnd);
}

#ifndef _WIN32
// On POSIX systems the signals that end a program in a terminal close the hidden window.
class CloseSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(CloseSignalTest, SignalClosesTheWindowAndEndsTheLoop) {
    const WindowHandle wnd = newHiddenWindow(terminatorInit());
    ASSERT_NE(wnd, nullptr);
    test::sentRecords.clear();
    const int sig = GetParam();
    // This thread is blocked in the loop, so the signal is raised from a second thread.
    std::thread other([sig] { ::kill(::getpid(), sig); });
    simpleMainWinMsgsLoop();
    other.join();
    expectWindowGone(wnd);
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignalTest, ::testing::Values(SIGTERM, SIGINT));
#endif

}  // namespace
}  // namespace korvel
