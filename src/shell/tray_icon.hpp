// The hidden main window "KorvelHTTP", its tray icon with tooltip and balloon, and the main
// thread's message loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/system_error.hpp"
#include "core/terminator.hpp"
#include "shell/shell_notify_icon.hpp"
#include "shell/window_messages.hpp"

namespace korvel {

// Class name and title of the hidden window, which is also the single-instance mark.
inline constexpr const char* trayWindowClass = "KorvelHTTP";
inline constexpr const char* trayWindowTitle = "KorvelHTTP";
inline constexpr const char* trayIconName = "MAINICO";
inline constexpr const char* trayBalloonTitle = "Вызывайте в браузере";
inline constexpr std::uint32_t trayBalloonTimeOut = 10000;

// Raised by the window's creation when another copy took the single-instance mark after the
// program looked for it: two copies started at the same instant, and this one came second.
// Only the POSIX layer can see this; on Windows the order of the start-up decides.
struct WindowMarkTaken : WinApiError {
    WindowMarkTaken()
        : WinApiError("CreateWindowEx", std::make_error_code(std::errc::address_in_use),
                      "CreateWindowEx: another copy runs") {}
};

// What the window procedure needs, bound to the hidden window when it is created.
struct TrayContext {
    TerminatorData td;
    std::string url;
};

// The hidden window and the icons loaded for the tray (exactly one, the 16 x 16 MAINICO).
struct TrayIconInitResult {
    WindowHandle wnd = nullptr;
    std::vector<IconHandle> icons;
};

// Installs the closer through which a termination request posts WM_CLOSE to the hidden
// window (setMainWindowCloser), registers the window class, creates the hidden window, loads
// the icon and adds it to the tray with `url` as tooltip and balloon text. Empty when the class
// cannot be registered (a second call in the same process included) or the shell refuses the icon.
// Raises WinApiError "GetModuleHandle", "CreateWindowEx" or "LoadImage".
std::optional<TrayIconInitResult> trayIconInit(const TerminatorData& td, const std::string& url);

// The hidden window's procedure: WM_DESTROY removes the icon and posts the quit message; a
// left double-click on the icon opens the address once the start-up step counter is above
// 0; everything else gets the default handling.
std::intptr_t trayWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam,
                             std::intptr_t lParam);

// GetMessageW and DispatchMessageW until the quit message; raises WinApiError "GetMessage".
void simpleMainWinMsgsLoop();

// Shows the icon at `index` of the result's list; nothing for an empty result or an index
// outside the list.
// Nothing in the program calls it.
void trayIconModify(const std::optional<TrayIconInitResult>& tray, std::size_t index);

// The result's window, or null for an empty result.
// Nothing in the program calls it.
WindowHandle trayIconGetWinHandle(const std::optional<TrayIconInitResult>& tray);

}  // namespace korvel
