/*
 * Builds a tray-icon record from optional parts and hands it to sendNotifyIconRecord, which each
 * platform supplies; shell_NotifyIcon is just the build followed by the send.
 */
#include "shell/shell_notify_icon.hpp"

#include "core/text_utf.hpp"

namespace korvel {

// When limit is above zero, at most limit−1 UTF-16 units are copied and the field ends with a
// zero: for limit 4 and "abcdef", it holds a, b, c and a zero at index 3. An embedded zero ends
// the copy at once.
void copyTextField(std::string_view text, char16_t* field, std::size_t limit) {
    if (limit == 0) return;
    const std::u16string units = toUtf16(text);
    std::size_t i = 0;
    for (; i + 1 < limit && i < units.size(); ++i) {
        field[i] = units[i];
        if (units[i] == 0) return;
    }
    field[i] = 0;
}

NotifyIconRecord makeNotifyIconRecord(WindowHandle wnd, std::optional<IconHandle> icon,
                                      const std::optional<std::string>& tip,
                                      const std::optional<ShellBalloonInf>& balloon,
                                      std::optional<std::uint32_t> callbackMessage) {
    NotifyIconRecord r;
    r.cbSize = notifyIconDataSize;
    r.hWnd = wnd;
    // Every record uses identifier 0, so each window has one icon.
    r.uID = 0;
    // Each flag is set only when its part is given.
    if (icon) {
        r.uFlags |= nIF_ICON;
        r.hIcon = *icon;
    }
    if (callbackMessage) {
        r.uFlags |= nIF_MESSAGE;
        r.uCallbackMessage = *callbackMessage;
    }
    if (tip) {
        r.uFlags |= nIF_TIP;
        copyTextField(*tip, r.szTip.data(), tipLimit);
    }
    if (balloon) {
        r.uFlags |= nIF_INFO;
        copyTextField(balloon->title, r.szInfoTitle.data(), infoTitleLimit);
        copyTextField(balloon->text, r.szInfo.data(), infoLimit);
        r.uTimeout = balloon->timeOut;
        r.dwInfoFlags = balloon->flags;
    }
    return r;
}

bool shell_NotifyIcon(std::uint32_t message, WindowHandle wnd, std::optional<IconHandle> icon,
                      const std::optional<std::string>& tip,
                      const std::optional<ShellBalloonInf>& balloon,
                      std::optional<std::uint32_t> callbackMessage) {
    return sendNotifyIconRecord(message,
                                makeNotifyIconRecord(wnd, icon, tip, balloon, callbackMessage));
}

}  // namespace korvel
