/*
 * Drives the POSIX shell_NotifyIcon layer, which keeps tray icons per window. Adding to a window
 * that already has one fails, and modify, focus and delete need one. Unknown messages fail. An add
 * with a balloon writes the balloon's title and text as one line on standard error.
 */
#include "shell/posix/layer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

WindowHandle window(int n) {
    // Four distinct static addresses used as window handles; the tests use different indices, so
    // an icon left by one test cannot affect another.
    static int w[4];
    return &w[n];
}

TEST(PosixTrayTest, AddingShowsTheBalloonOnceOnStandardError) {
    const ShellBalloonInf balloon{"Вызывайте в браузере", "http://127.0.0.1:8080/info", 10000,
                                  nIIF_USER};
    ::testing::internal::CaptureStderr();
    const bool added = shell_NotifyIcon(
        nIM_ADD, window(0), window(1), std::string("http://127.0.0.1:8080/info"), balloon, wM_USER);
    // The second add for window 0 fails even with a different tip, so no second balloon line
    // appears.
    const bool addedAgain =
        shell_NotifyIcon(nIM_ADD, window(0), window(1), std::string("x"), balloon, wM_USER);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(added);
    EXPECT_FALSE(addedAgain) << "the window's icon 0 is there already";
    EXPECT_EQ(out, "Вызывайте в браузере: http://127.0.0.1:8080/info\n");
    // Removes window 0's icon so the layer's record of it does not outlive the test.
    EXPECT_TRUE(shell_NotifyIcon(nIM_DELETE, window(0), std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt));
}

TEST(PosixTrayTest, IconsAreKeptByWindow) {
    ::testing::internal::CaptureStderr();
    const auto send = [](std::uint32_t m, WindowHandle w) {
        return shell_NotifyIcon(m, w, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    };
    EXPECT_FALSE(send(nIM_MODIFY, window(2)));
    EXPECT_FALSE(send(nIM_DELETE, window(2)));
    EXPECT_FALSE(send(nIM_SETFOCUS, window(2)));
    EXPECT_TRUE(send(nIM_ADD, window(2)));
    EXPECT_TRUE(send(nIM_ADD, window(3)));
    EXPECT_TRUE(send(nIM_MODIFY, window(2)));
    EXPECT_TRUE(send(nIM_SETFOCUS, window(2)));
    EXPECT_FALSE(send(7, window(2))) << "an unknown message";
    EXPECT_TRUE(send(nIM_DELETE, window(2)));
    EXPECT_FALSE(send(nIM_DELETE, window(2)));
    EXPECT_TRUE(send(nIM_DELETE, window(3)));
    // None of these calls carries a balloon, so nothing may be written.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "no balloon, no line";
}

}  // namespace
}  // namespace korvel
