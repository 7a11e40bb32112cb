/*
 * Converts text and caption to UTF-16; a zero result from MessageBoxW raises with the last error.
 */
#include <windows.h>

#include "message_box.hpp"
#include "text_utf.hpp"
#include "win_error.hpp"

namespace korvel {

void showMsgBoxErr(const std::string& text) {
    const std::wstring wideText = toWide(text);
    const std::wstring caption = toWide(msgBoxCaption);
    if (MessageBoxW(nullptr, wideText.c_str(), caption.c_str(), MB_OK | MB_ICONSTOP) == 0)
        raiseLastError("MessageBox");
}

}  // namespace korvel
