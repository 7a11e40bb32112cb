// The shell calls that reach outside the program, the tray and the default browser; the tests
// link a recording stand-in in their place.
#include <windows.h>

#include <shellapi.h>

#include "core/text_utf.hpp"
#include "shell/shell_execute.hpp"
#include "shell/shell_notify_icon_win32.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {
namespace {

BOOL(WINAPI* const shellNotifyIconProc)(DWORD, PNOTIFYICONDATAW) = &Shell_NotifyIconW;

}  // namespace

namespace imported {

bool c_Shell_NotifyIcon(std::uint32_t message, void* data) {
    return shellNotifyIconProc(message, static_cast<PNOTIFYICONDATAW>(data)) != 0;
}

}  // namespace imported

bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record) {
    NOTIFYICONDATAW nid = toNotifyIconDataW(record);
    return imported::c_Shell_NotifyIcon(message, &nid);
}

std::intptr_t shellExecute(const std::string& file) {
    const std::wstring wideFile = toWide(file);
    return reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, nullptr, wideFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace korvel
