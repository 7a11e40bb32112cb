#include "shell/message_box.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

namespace korvel {
namespace {

#ifdef _WIN32
// A second thread waits for the box, reads it and presses its button.
TEST(MessageBoxTest, BoxHasCaptionTextStopIconAndOneButton) {
    std::atomic<bool> seen{false};
    std::wstring text;
    bool hasIcon = false;  // the stop icon
    bool hasCancel = true;
    DWORD owner = 1;
    const HICON stopIcon = LoadIconW(nullptr, IDI_HAND);
    ASSERT_NE(stopIcon, nullptr);
    std::thread closer([&] {
        // Looked for until it shows, for as long as Wine on a loaded machine may take.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen && std::chrono::steady_clock::now() < end) {
            if (HWND box = FindWindowW(L"#32770", L"KorvelHTTP")) {
                wchar_t buf[256] = {};
                GetDlgItemTextW(box, 0xFFFF, buf, 256);
                text = buf;
                // The icon is a static control showing an icon; the box has no Cancel button.
                for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                        reinterpret_cast<HICON>(SendMessageW(c, STM_GETICON, 0, 0)) == stopIcon)
                        hasIcon = true;
                hasCancel = GetDlgItem(box, IDCANCEL) != nullptr &&
                            IsWindowVisible(GetDlgItem(box, IDCANCEL));
                owner = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(GetParent(box)));
                seen = true;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(25);
        }
    });
    showMsgBoxErr("trayIconInit fail");
    closer.join();
    ASSERT_TRUE(seen) << "the box was never shown";
    EXPECT_EQ(text, L"trayIconInit fail");
    EXPECT_TRUE(hasIcon);
    EXPECT_FALSE(hasCancel);
    EXPECT_EQ(owner, 0u) << "the box belongs to no window";
}
#else
TEST(MessageBoxTest, TextGoesToStandardError) {
    ::testing::internal::CaptureStderr();
    showMsgBoxErr("trayIconInit fail");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KorvelHTTP: trayIconInit fail\n");
}
#endif

}  // namespace
}  // namespace korvel
