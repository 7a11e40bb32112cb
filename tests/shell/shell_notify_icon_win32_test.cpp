/*
 * On Windows, checks that toNotifyIconDataW turns a recorded NotifyIconRecord into the exact
 * NOTIFYICONDATAW the shell would get. Each test makes one shell_NotifyIcon call, captured by the
 * recording calls, then converts it. The result is compared byte by byte with a structure built
 * from zeros, so padding and every unset field must be 0. The size the record claims reaches
 * through guidItem and stops before hBalloonIcon.
 */
#include "shell/shell_notify_icon_win32.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "notify_capture.hpp"

namespace korvel {
namespace {

class RealStructureTest : public ::testing::Test {
  protected:
    // Each test expects exactly one record and a true answer unless it sets otherwise, so the
    // recording is reset first.
    void SetUp() override {
        test::sentRecords.clear();
        test::shellAccepts = true;
    }

    // Fixed handle values, so the converted structure can be compared against known handles.
    HWND wnd_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    HICON icon_ = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x5678));
};

// The structure that Shell_NotifyIconW would get for the one record sent.
#define KORVEL_THE_ONE_SENT()                                                   \
    ASSERT_EQ(test::sentRecords.size(), 1u);                                    \
    const DWORD gotMessage = test::sentRecords[0].message;                      \
    const NOTIFYICONDATAW got = toNotifyIconDataW(test::sentRecords[0].record); \
    (void)gotMessage

NOTIFYICONDATAW zeroFilled() {
    // memset zeroes the padding bytes as well, and the memcmp in the tests compares those too.
    NOTIFYICONDATAW nid;
    std::memset(&nid, 0, sizeof nid);
    // cbSize covers the structure through guidItem, the same value notifyIconDataSize must have.
    nid.cbSize = offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID);
    return nid;
}

TEST_F(RealStructureTest, SizeReachesThroughGuidItemOnly) {
    EXPECT_EQ(notifyIconDataSize, offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID));
    // hBalloonIcon starts right where guidItem ends, so the size leaves that field out.
    EXPECT_EQ(notifyIconDataSize, offsetof(NOTIFYICONDATAW, hBalloonIcon));
#if defined(__i386__)
    EXPECT_EQ(notifyIconDataSize, 952u);
#endif
}

TEST_F(RealStructureTest, AddCallFillsTheStructureExactly) {
    const ShellBalloonInf balloon{"Вызывайте в браузере", "http://127.0.0.1/info", 10000,
                                  nIIF_USER};
    EXPECT_TRUE(shell_NotifyIcon(nIM_ADD, wnd_, icon_, std::string("http://127.0.0.1/info"),
                                 balloon, WM_USER));
    KORVEL_THE_ONE_SENT();
    EXPECT_EQ(gotMessage, static_cast<DWORD>(NIM_ADD));
    NOTIFYICONDATAW expected = zeroFilled();
    expected.hWnd = wnd_;
    expected.uID = 0;
    expected.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP | NIF_INFO;
    expected.uCallbackMessage = WM_USER;
    expected.hIcon = icon_;
    std::wcscpy(expected.szTip, L"http://127.0.0.1/info");
    std::wcscpy(expected.szInfo, L"http://127.0.0.1/info");
    std::wcscpy(expected.szInfoTitle,
                L"\x0412\x044B\x0437\x044B\x0432\x0430\x0439\x0442\x0435 "
                L"\x0432 \x0431\x0440\x0430\x0443\x0437\x0435\x0440\x0435");
    expected.uTimeout = 10000;
    expected.dwInfoFlags = NIIF_USER;
    EXPECT_EQ(got.uFlags, 0x17u);
    // memcmp covers the whole structure, including padding and the fields past cbSize.
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "every other byte stays 0";
}

TEST_F(RealStructureTest, DeleteCallCarriesOnlySizeWindowAndIdentifier) {
    // The shell's false answer must come back from shell_NotifyIcon, while the record is still
    // sent.
    test::shellAccepts = false;
    EXPECT_FALSE(
        shell_NotifyIcon(nIM_DELETE, wnd_, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    KORVEL_THE_ONE_SENT();
    EXPECT_EQ(gotMessage, static_cast<DWORD>(NIM_DELETE));
    NOTIFYICONDATAW expected = zeroFilled();
    expected.hWnd = wnd_;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
}

TEST_F(RealStructureTest, CutTextsReachTheShellCut) {
    const std::string longText(300, 'z');
    // 300 characters overflow all three text fields.
    shell_NotifyIcon(nIM_MODIFY, wnd_, std::nullopt, longText,
                     ShellBalloonInf{longText, longText, 1, 0}, std::nullopt);
    KORVEL_THE_ONE_SENT();
    EXPECT_EQ(std::wcslen(got.szTip), 63u);
    EXPECT_EQ(std::wcslen(got.szInfoTitle), 63u);
    EXPECT_EQ(std::wcslen(got.szInfo), 255u);
    // Units 64 to 127 of the 128-unit tooltip stay 0, and hBalloonIcon, outside the claimed size,
    // stays unset.
    for (std::size_t i = 64; i < 128; ++i) EXPECT_EQ(got.szTip[i], 0) << i;
    EXPECT_EQ(got.hBalloonIcon, nullptr);
}

}  // namespace
}  // namespace korvel
