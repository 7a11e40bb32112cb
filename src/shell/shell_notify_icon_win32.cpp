#include "shell_notify_icon_win32.hpp"

#include <cstddef>
#include <cstring>

#include "winapi_pointers.hpp"

namespace korvel {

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

bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record) {
    NOTIFYICONDATAW nid = toNotifyIconDataW(record);
    return imported::c_Shell_NotifyIcon(message, &nid);
}

}  // namespace korvel
