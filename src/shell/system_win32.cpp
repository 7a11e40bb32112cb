// The Windows calls of the shell that tests never replace: console, window lookup, message
// box, the notification structure, and the calls made through pointers to their imports.
#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <cstring>

#include "core/text_utf.hpp"
#include "core/win_error.hpp"
#include "shell/console.hpp"
#include "shell/find_window.hpp"
#include "shell/message_box.hpp"
#include "shell/shell_notify_icon_win32.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {

WindowHandle getConsoleWindow() {
    return GetConsoleWindow();
}

void hideConsole() {
    const HWND console = GetConsoleWindow();
    ShowWindow(console, SW_HIDE);
    SetWindowLongW(console, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

WindowHandle findWindow(const std::string& className, const std::string& title) {
    const std::wstring wideClass = toWide(className);
    const std::wstring wideTitle = toWide(title);
    return FindWindowW(wideClass.c_str(), wideTitle.c_str());
}

void showMsgBoxErr(const std::string& text) {
    const std::wstring wideText = toWide(text);
    const std::wstring caption = toWide(msgBoxCaption);
    if (MessageBoxW(nullptr, wideText.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP) == 0)
        raiseLastError("MessageBox");
}

// The structure's size through guidItem; hBalloonIcon stays outside.
const std::uint32_t notifyIconDataSize =
    static_cast<std::uint32_t>(offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID));

#if defined(__i386__) || defined(_M_IX86)
static_assert(offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID) == 952,
              "the 32-bit structure through guidItem is 952 bytes");
#endif
static_assert(sizeof(NotifyIconRecord::szTip) == sizeof(NOTIFYICONDATAW::szTip));
static_assert(sizeof(NotifyIconRecord::szInfo) == sizeof(NOTIFYICONDATAW::szInfo));
static_assert(sizeof(NotifyIconRecord::szInfoTitle) == sizeof(NOTIFYICONDATAW::szInfoTitle));
static_assert(sizeof(NotifyIconRecord::guidItem) == sizeof(GUID));
static_assert(nIM_ADD == NIM_ADD && nIM_MODIFY == NIM_MODIFY && nIM_DELETE == NIM_DELETE &&
              nIM_SETFOCUS == NIM_SETFOCUS);
static_assert(nIIF_NONE == NIIF_NONE && nIIF_INFO == NIIF_INFO && nIIF_WARNING == NIIF_WARNING &&
              nIIF_ERROR == NIIF_ERROR && nIIF_USER == NIIF_USER && nIIF_NOSOUND == NIIF_NOSOUND);
static_assert(nIF_MESSAGE == NIF_MESSAGE && nIF_ICON == NIF_ICON && nIF_TIP == NIF_TIP &&
              nIF_INFO == NIF_INFO);
// The tooltip field holds 128 units, of which the shell shows the first 64.
static_assert(tipLimit * 2 == sizeof(NOTIFYICONDATAW::szTip) / sizeof(WCHAR) &&
              infoTitleLimit == sizeof(NOTIFYICONDATAW::szInfoTitle) / sizeof(WCHAR) &&
              infoLimit == sizeof(NOTIFYICONDATAW::szInfo) / sizeof(WCHAR));

NOTIFYICONDATAW toNotifyIconDataW(const NotifyIconRecord& r) {
    NOTIFYICONDATAW nid;
    std::memset(&nid, 0, sizeof nid);
    nid.cbSize = r.cbSize;
    nid.hWnd = static_cast<HWND>(r.hWnd);
    nid.uID = r.uID;
    nid.uFlags = r.uFlags;
    nid.uCallbackMessage = r.uCallbackMessage;
    nid.hIcon = static_cast<HICON>(r.hIcon);
    std::memcpy(nid.szTip, r.szTip.data(), sizeof nid.szTip);
    nid.dwState = r.dwState;
    nid.dwStateMask = r.dwStateMask;
    std::memcpy(nid.szInfo, r.szInfo.data(), sizeof nid.szInfo);
    nid.uTimeout = r.uTimeout;
    std::memcpy(nid.szInfoTitle, r.szInfoTitle.data(), sizeof nid.szInfoTitle);
    nid.dwInfoFlags = r.dwInfoFlags;
    std::memcpy(&nid.guidItem, r.guidItem.data(), sizeof nid.guidItem);
    return nid;
}

namespace {

void(WINAPI* const postQuitMessageProc)(int) = &PostQuitMessage;
BOOL(WINAPI* const postMessageProc)(HWND, UINT, WPARAM, LPARAM) = &PostMessageW;

}  // namespace

namespace imported {

void postQuitMessage(int exitCode) {
    postQuitMessageProc(exitCode);
}

// Nothing in the program calls it: core's postMessage posts the termination's WM_CLOSE.
void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    postMessageProc(static_cast<HWND>(wnd), msg, static_cast<WPARAM>(wParam),
                    static_cast<LPARAM>(lParam));
}

}  // namespace imported
}  // namespace korvel
