// The Windows shell side of the program: console, message box, browser, hidden window, tray
// icon and the main thread's message loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "terminator.hpp"
#include "win_messages.hpp"

namespace korvel {

// FindWindowW: a top-level window with this class name and title, or null.
WindowHandle findWindow(const std::string& className, const std::string& title);

void hideConsole();

// The error message box with the caption "KorvelHTTP" and the stop icon; raises WinApiError
// "MessageBox" when it cannot be shown.
void showMsgBoxErr(const std::string& text);

// The hidden window and the icons loaded for the tray.
struct TrayIconInitResult {
    WindowHandle wnd = nullptr;
    std::vector<void*> icons;
};

// Creates the hidden window "KorvelHTTP" and adds the tray icon; empty when the window class
// cannot be registered or the shell refuses the icon.
std::optional<TrayIconInitResult> trayIconInit(const TerminatorData& td, const std::string& url);

// Serves the main thread's messages until the quit message.
void simpleMainWinMsgsLoop();

}  // namespace korvel
