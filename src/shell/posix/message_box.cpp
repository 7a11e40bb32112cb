// MessageBoxW: without a desktop the box is one line on standard error, "KorvelHTTP: text".
#include <cerrno>

#include "core/stderr_text.hpp"
#include "core/win_error.hpp"
#include "shell/message_box.hpp"

namespace korvel {

void showMsgBoxErr(const std::string& text) {
    if (!writeToStderr(std::string(msgBoxCaption) + ": " + text + "\n"))
        raiseError("MessageBox", static_cast<unsigned long>(errno ? errno : EIO));
}

}  // namespace korvel
