// The console window and the start-up's message box on Windows.
#include <windows.h>

#include "core/system_error.hpp"
#include "core/text_utf.hpp"
#include "shell/console.hpp"
#include "shell/message_box.hpp"

namespace korvel {

WindowHandle getConsoleWindow() {
    return GetConsoleWindow();
}

// When the process has no console, the handle is null and both calls fail without a report.
void hideConsole() {
    const HWND console = GetConsoleWindow();
    ShowWindow(console, SW_HIDE);
    // This overwrites the whole extended style rather than adding the flag.
    SetWindowLongW(console, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

void showMsgBoxErr(const std::string& text) {
    const std::wstring wideText = toWide(text);
    const std::wstring caption = toWide(msgBoxCaption);
    // MessageBoxW returns 0 only when the box could not be shown.
    if (MessageBoxW(nullptr, wideText.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP) == 0)
        raiseLastError("MessageBox");
}

}  // namespace korvel
