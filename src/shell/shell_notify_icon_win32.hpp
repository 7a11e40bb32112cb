// The Windows side of the notification record: the real structure.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "shell/shell_notify_icon.hpp"

namespace korvel {

// NOTIFYICONDATAW from the record: zero-filled, then every field the record carries.
NOTIFYICONDATAW toNotifyIconDataW(const NotifyIconRecord& record);

}  // namespace korvel
