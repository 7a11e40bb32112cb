// The start-up error message box.
#pragma once

#include <string>

namespace korvel {

inline constexpr const char* msgBoxCaption = "KorvelHTTP";

// A modal box with no owner, the caption "KorvelHTTP", the stop icon and one OK button;
// returns when it is closed. Raises WinApiError "MessageBox" when it cannot be shown.
void showMsgBoxErr(const std::string& text);

}  // namespace korvel
