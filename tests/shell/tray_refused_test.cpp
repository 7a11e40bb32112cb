#include <gtest/gtest.h>

#include "notify_capture.hpp"
#include "shell/find_window.hpp"
#include "shell/tray_icon.hpp"

namespace korvel {
namespace {

TEST(TrayRefusedTest, RefusedIconGivesNothingButTheWindowStays) {
    test::shellAccepts = false;
    const auto tray = trayIconInit(terminatorInit(), "http://127.0.0.1/info");
    EXPECT_FALSE(tray.has_value());
    ASSERT_EQ(test::sentRecords.size(), 1u) << "the shell was asked once";
    EXPECT_EQ(test::sentRecords[0].message, nIM_ADD);
    const WindowHandle wnd = test::sentRecords[0].record.hWnd;
    EXPECT_NE(wnd, nullptr);
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), wnd) << "the window can still be found";
}

}  // namespace
}  // namespace korvel
