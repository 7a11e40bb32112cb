// The Windows side of the notification record: the real structure.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <cstring>

#include "shell/shell_notify_icon.hpp"

namespace korvel {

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

// NOTIFYICONDATAW from the record: zero-filled, then every field the record carries.
inline NOTIFYICONDATAW toNotifyIconDataW(const NotifyIconRecord& r) {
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
