#include "shell/console.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvel {
namespace {

#ifdef _WIN32
// The test program runs without a console window of its own; it gets a new one.
TEST(ConsoleTest, HideConsoleHidesItAndReplacesItsExtendedStyles) {
    if (GetConsoleWindow() == nullptr) {
        FreeConsole();
        AllocConsole();
    }
    const HWND console = GetConsoleWindow();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(getConsoleWindow(), console);
    ShowWindow(console, SW_SHOW);
    SetWindowLongW(console, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_ACCEPTFILES);
    ASSERT_TRUE(IsWindowVisible(console));

    hideConsole();

    EXPECT_FALSE(IsWindowVisible(console));
    const LONG ex = GetWindowLongW(console, GWL_EXSTYLE);
    EXPECT_NE(ex & WS_EX_TOOLWINDOW, 0);
    EXPECT_EQ(ex & (WS_EX_APPWINDOW | WS_EX_ACCEPTFILES), 0) << "the old styles are gone";
}
#else
TEST(ConsoleTest, ATerminalHasNoWindowToHide) {
    EXPECT_EQ(getConsoleWindow(), nullptr);
    hideConsole();  // changes nothing and fails nothing
}
#endif

}  // namespace
}  // namespace korvel
