#include <unistd.h>

#include <cerrno>

#include "message_box.hpp"
#include "win_error.hpp"

namespace korvel {

// Without a desktop the box is one line on standard error: "KorvelHTTP: text".
void showMsgBoxErr(const std::string& text) {
    const std::string line = std::string(msgBoxCaption) + ": " + text + "\n";
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) raiseLastError("MessageBox");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace korvel
