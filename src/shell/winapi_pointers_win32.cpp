#include <windows.h>

#include <shellapi.h>

#include "shell_notify_icon_win32.hpp"
#include "winapi_pointers.hpp"

namespace korvel {
namespace {

ShellNotifyIconProc shellNotifyIconProc = &Shell_NotifyIconW;
void(WINAPI* const postQuitMessageProc)(int) = &PostQuitMessage;
BOOL(WINAPI* const postMessageProc)(HWND, UINT, WPARAM, LPARAM) = &PostMessageW;

}  // namespace

ShellNotifyIconProc setShellNotifyIconProc(ShellNotifyIconProc proc) {
    const ShellNotifyIconProc old = shellNotifyIconProc;
    shellNotifyIconProc = proc ? proc : &Shell_NotifyIconW;
    return old;
}

namespace imported {

bool c_Shell_NotifyIcon(std::uint32_t message, void* data) {
    return shellNotifyIconProc(message, static_cast<PNOTIFYICONDATAW>(data)) != 0;
}

void postQuitMessage(int exitCode) {
    postQuitMessageProc(exitCode);
}

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    postMessageProc(static_cast<HWND>(wnd), msg, static_cast<WPARAM>(wParam),
                    static_cast<LPARAM>(lParam));
}

}  // namespace imported
}  // namespace korvel
