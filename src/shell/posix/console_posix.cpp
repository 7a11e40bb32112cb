// The console window and the start-up's message box on POSIX systems. A terminal is no window
// of the program's own: there is nothing to hide. Without a desktop the box is one line on
// standard error, "KorvelHTTP: text".
#include <cerrno>

#include "core/stderr_text.hpp"
#include "core/system_error.hpp"
#include "shell/console.hpp"
#include "shell/message_box.hpp"

namespace korvel {

WindowHandle getConsoleWindow() {
    return nullptr;
}

void hideConsole() {}

void showMsgBoxErr(const std::string& text) {
    if (!writeToStderr(std::string(msgBoxCaption) + ": " + text + "\n"))
        raiseError("MessageBox", "fwrite", errno ? errno : EIO);
}

}  // namespace korvel
