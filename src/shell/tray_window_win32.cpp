// The hidden window behind the tray icon on Windows: module handle, window class, the window
// with its context, default handling, the icon image, the lookup of a running copy's window,
// and the size of the notification structure.
#include <windows.h>

#include <shellapi.h>

#include <cstddef>

#include "core/system_error.hpp"
#include "core/text_utf.hpp"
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

}  // namespace korvel
