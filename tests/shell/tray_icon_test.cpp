#include "shell/tray_icon.hpp"

#include <gtest/gtest.h>

#include "notify_capture.hpp"
#include "shell/find_window.hpp"
#include "shell/tray_window.hpp"

namespace korvel {
namespace {

const std::string url = "http://127.0.0.1:8080/info";

// One hidden window for the whole test program: the window class is registered once per
// process.
struct Tray {
    TerminatorData td = terminatorInit();
    std::optional<TrayIconInitResult> result;
    std::vector<test::SentRecord> addCalls;
};

Tray& tray() {
    static Tray* t = [] {
        auto* t = new Tray;
        t->result = trayIconInit(t->td, url);
        t->addCalls = test::sentRecords;
        return t;
    }();
    return *t;
}

class TrayIconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(tray().result.has_value());
        wnd_ = tray().result->wnd;
        // Every case starts before the web server's step, whatever the cases before it added
        // to the window's record.
        terminatorAddInitStep(tray().td, -terminatorGetInitStep(tray().td));
        test::sentRecords.clear();
        test::openedAddresses.clear();
    }
    std::intptr_t notify(std::uintptr_t wParam, std::intptr_t lParam) {
        return trayWindowProc(wnd_, wM_USER, wParam, lParam);
    }
    WindowHandle wnd_ = nullptr;
};

TEST_F(TrayIconTest, AddsTheIconWithTooltipBalloonAndCallback) {
    const TrayIconInitResult& r = *tray().result;
    EXPECT_NE(r.wnd, nullptr);
    ASSERT_EQ(r.icons.size(), 1u);
    EXPECT_NE(r.icons[0], nullptr);
    ASSERT_EQ(tray().addCalls.size(), 1u);
    const auto& [message, rec] = tray().addCalls[0];
    EXPECT_EQ(message, nIM_ADD);
    EXPECT_EQ(rec.hWnd, r.wnd);
    EXPECT_EQ(rec.uID, 0u);
    EXPECT_EQ(rec.uFlags, 0x17u);
    EXPECT_EQ(rec.hIcon, r.icons[0]);
    EXPECT_EQ(rec.uCallbackMessage, 0x400u);
    EXPECT_EQ(test::fieldText(rec.szTip), u"http://127.0.0.1:8080/info");
    EXPECT_EQ(test::fieldText(rec.szInfoTitle), u"Вызывайте в браузере");
    EXPECT_EQ(test::fieldText(rec.szInfo), u"http://127.0.0.1:8080/info");
    EXPECT_EQ(rec.uTimeout, 10000u);
    EXPECT_EQ(rec.dwInfoFlags, nIIF_USER);
}

TEST_F(TrayIconTest, WindowIsTheSingleInstanceMark) {
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP"), wnd_);
    EXPECT_EQ(findWindow("KorvelHTTP", "KorvelHTTP2"), nullptr) << "another title";
    EXPECT_EQ(findWindow("KorvelHTTP2", "KorvelHTTP"), nullptr) << "another class";
}

TEST_F(TrayIconTest, SecondInitInTheSameProcessGivesNothing) {
    EXPECT_FALSE(trayIconInit(terminatorInit(), url).has_value());
    EXPECT_TRUE(test::sentRecords.empty()) << "no icon is added";
}

TEST_F(TrayIconTest, DoubleClickOpensTheAddressOnlyAfterTheStartUpStep) {
    ASSERT_EQ(terminatorGetInitStep(tray().td), 0);
    EXPECT_EQ(notify(0, wM_LBUTTONDBLCLK), 0);
    EXPECT_TRUE(test::openedAddresses.empty()) << "before the web server's step";

    // The step comes through another copy of the record, as from the web server.
    terminatorAddInitStep(terminatorSetMainWnd(tray().td, wnd_), 1);
    EXPECT_EQ(notify(0, wM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(notify(0, wM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(test::openedAddresses, (std::vector<std::string>{url, url}));
    EXPECT_TRUE(test::sentRecords.empty());
}

TEST_F(TrayIconTest, OtherNotificationsOpenNothing) {
    terminatorAddInitStep(tray().td, 1);  // the double-click would open now
    struct Case {
        const char* what;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    const Case cases[] = {
        {"single click down", 0, wM_LBUTTONDOWN},
        {"single click up", 0, wM_LBUTTONUP},
        {"right click", 0, wM_RBUTTONUP},
        {"mouse movement", 0, 0x0200},
        {"double-click for another icon", 1, wM_LBUTTONDBLCLK},
        {"double-click with a large identifier", 0x10000, wM_LBUTTONDBLCLK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(notify(c.wParam, c.lParam), defWindowProc(wnd_, wM_USER, c.wParam, c.lParam));
    }
    EXPECT_TRUE(test::openedAddresses.empty());
}

TEST_F(TrayIconTest, ModifyShowsTheIconAtTheIndex) {
    trayIconModify(tray().result, 0);
    ASSERT_EQ(test::sentRecords.size(), 1u);
    EXPECT_EQ(test::sentRecords[0].message, nIM_MODIFY);
    EXPECT_EQ(test::sentRecords[0].record.uFlags, nIF_ICON);
    EXPECT_EQ(test::sentRecords[0].record.hIcon, tray().result->icons[0]);
    EXPECT_EQ(test::sentRecords[0].record.hWnd, wnd_);

    trayIconModify(tray().result, 1);  // outside the list
    trayIconModify(std::nullopt, 0);
    EXPECT_EQ(test::sentRecords.size(), 1u);
}

TEST_F(TrayIconTest, WindowHandleOfTheResult) {
    EXPECT_EQ(trayIconGetWinHandle(tray().result), wnd_);
    EXPECT_EQ(trayIconGetWinHandle(std::nullopt), nullptr);
}

}  // namespace
}  // namespace korvel
