// The Windows side of the notification record: the real structure and the shell entry that
// receives it.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "shell_notify_icon.hpp"

namespace korvel {

// NOTIFYICONDATAW from the record: zero-filled, then every field the record carries.
NOTIFYICONDATAW toNotifyIconDataW(const NotifyIconRecord& record);

// The function that imported::c_Shell_NotifyIcon calls, Shell_NotifyIconW unless replaced.
// Returns the one it replaces.
using ShellNotifyIconProc = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
ShellNotifyIconProc setShellNotifyIconProc(ShellNotifyIconProc proc);

}  // namespace korvel
