// The hidden window behind the tray icon on Windows: module handle, window class, the window
// with its context, default handling, the icon image, the lookup of a running copy's window,
// and the notification record as the real structure.
#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <cstring>

#include "core/text_utf.hpp"
#include "core/win_error.hpp"
#include "shell/find_window.hpp"
#include "shell/shell_notify_icon_win32.hpp"
#include "shell/tray_window.hpp"

namespace korvel {
namespace {

// The class name and the title, made once and kept for the life of the process.
const std::wstring& wideClassName() {
    static const std::wstring name = toWide(trayWindowClass);
    return name;
}

// Windows calls this for every message of the hidden window. The context is bound right
// after creation, so the messages of the creation itself find none; it is freed with the
// window's last message.
LRESULT CALLBACK trayWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = trayWindowProc(wnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        delete reinterpret_cast<TrayContext*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
        SetWindowLongPtrW(wnd, GWLP_USERDATA, 0);
    }
    return result;
}

}  // namespace

ModuleHandle getModuleHandle() {
    const HMODULE module = GetModuleHandleW(nullptr);
    if (module == nullptr) raiseLastError("GetModuleHandle");
    return module;
}

bool registerTrayWindowClass(ModuleHandle module) {
    WNDCLASSW wc{};
    wc.style = 0;
    wc.lpfnWndProc = &trayWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = static_cast<HINSTANCE>(module);
    wc.lpszClassName = wideClassName().c_str();
    return RegisterClassW(&wc) != 0;
}

WindowHandle createTrayWindow(ModuleHandle module, std::unique_ptr<TrayContext> context) {
    static const std::wstring title = toWide(trayWindowTitle);
    const HWND wnd = CreateWindowExW(0, wideClassName().c_str(), title.c_str(), WS_OVERLAPPEDWINDOW,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                     nullptr, nullptr, static_cast<HINSTANCE>(module), nullptr);
    if (wnd == nullptr) raiseLastError("CreateWindowEx");
    SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context.release()));
    return wnd;
}

const TrayContext* trayContextOf(WindowHandle wnd) {
    return reinterpret_cast<const TrayContext*>(
        GetWindowLongPtrW(static_cast<HWND>(wnd), GWLP_USERDATA));
}

std::intptr_t defWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    return DefWindowProcW(static_cast<HWND>(wnd), msg, static_cast<WPARAM>(wParam),
                          static_cast<LPARAM>(lParam));
}

IconHandle loadTrayIcon(ModuleHandle module, const std::string& name, int cx, int cy) {
    const std::wstring wideName = toWide(name);
    const HANDLE icon = LoadImageW(static_cast<HINSTANCE>(module), wideName.c_str(), IMAGE_ICON, cx,
                                   cy, LR_DEFAULTCOLOR);
    if (icon == nullptr) raiseLastError("LoadImage");
    return icon;
}

WindowHandle findWindow(const std::string& className, const std::string& title) {
    const std::wstring wideClass = toWide(className);
    const std::wstring wideTitle = toWide(title);
    return FindWindowW(wideClass.c_str(), wideTitle.c_str());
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

}  // namespace korvel
