// The tray icon's notification record: the balloon description, the message and balloon-icon
// constants, and shell_NotifyIcon, which fills the record from the parts it is given and hands
// it to the shell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/window_messages.hpp"

namespace korvel {

// An opaque icon handle (HICON on Windows).
using IconHandle = void*;

// A balloon tip.
struct ShellBalloonInf {
    std::string title;
    std::string text;
    std::uint32_t timeOut = 0;  // milliseconds
    std::uint32_t flags = 0;    // one of the nIIF_ constants
};

inline constexpr std::uint32_t nIM_ADD = 0;
inline constexpr std::uint32_t nIM_MODIFY = 1;
inline constexpr std::uint32_t nIM_DELETE = 2;
inline constexpr std::uint32_t nIM_SETFOCUS = 3;

inline constexpr std::uint32_t nIIF_NONE = 0;
inline constexpr std::uint32_t nIIF_INFO = 1;
inline constexpr std::uint32_t nIIF_WARNING = 2;
inline constexpr std::uint32_t nIIF_ERROR = 3;
inline constexpr std::uint32_t nIIF_USER = 4;
inline constexpr std::uint32_t nIIF_NOSOUND = 0x10;

// The uFlags bits of the parts a record carries.
inline constexpr std::uint32_t nIF_MESSAGE = 0x01;
inline constexpr std::uint32_t nIF_ICON = 0x02;
inline constexpr std::uint32_t nIF_TIP = 0x04;
inline constexpr std::uint32_t nIF_INFO = 0x10;

// How many UTF-16 units each text field may use, its closing 0 unit included.
inline constexpr std::size_t tipLimit = 64;
inline constexpr std::size_t infoTitleLimit = 64;
inline constexpr std::size_t infoLimit = 256;

// The fields of NOTIFYICONDATAW up to and including guidItem, in the same order, with the
// same field sizes; the Windows build turns it into the real structure.
struct NotifyIconRecord {
    std::uint32_t cbSize = 0;
    WindowHandle hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    IconHandle hIcon = nullptr;
    std::array<char16_t, 128> szTip{};
    std::uint32_t dwState = 0;
    std::uint32_t dwStateMask = 0;
    std::array<char16_t, 256> szInfo{};
    std::uint32_t uTimeout = 0;
    std::array<char16_t, 64> szInfoTitle{};
    std::uint32_t dwInfoFlags = 0;
    std::array<std::uint8_t, 16> guidItem{};

    bool operator==(const NotifyIconRecord&) const = default;
};

// The size of NOTIFYICONDATAW through guidItem, without hBalloonIcon: 952 bytes in the
// 32-bit layout (which the POSIX build uses as well).
extern const std::uint32_t notifyIconDataSize;

// Copies `text` (UTF-8) as UTF-16 into `field`: units one by one, stopping after a 0 unit, or
// after limit - 1 units with a 0 unit as the limit-th. The rest of the field is left alone.
void copyTextField(std::string_view text, char16_t* field, std::size_t limit);

// The record for one call: zero-filled, cbSize, hWnd, uID 0, and each part that is given with
// its uFlags bit.
NotifyIconRecord makeNotifyIconRecord(WindowHandle wnd, std::optional<IconHandle> icon,
                                      const std::optional<std::string>& tip,
                                      const std::optional<ShellBalloonInf>& balloon,
                                      std::optional<std::uint32_t> callbackMessage);

// Fills the record and calls Shell_NotifyIconW once with it; true when the shell accepted it.
bool shell_NotifyIcon(std::uint32_t message, WindowHandle wnd, std::optional<IconHandle> icon,
                      const std::optional<std::string>& tip,
                      const std::optional<ShellBalloonInf>& balloon,
                      std::optional<std::uint32_t> callbackMessage);

// The platform's shell: Shell_NotifyIconW with the real structure on Windows, the tray of
// the POSIX layer elsewhere. The tests link a recording stand-in instead.
bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record);

}  // namespace korvel
