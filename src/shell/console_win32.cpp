#include <windows.h>

#include "console.hpp"

namespace korvel {

WindowHandle getConsoleWindow() {
    return GetConsoleWindow();
}

void hideConsole() {
    const HWND console = GetConsoleWindow();
    ShowWindow(console, SW_HIDE);
    SetWindowLongW(console, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

}  // namespace korvel
