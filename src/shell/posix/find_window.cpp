// FindWindowW: a window of this process, else the mark of another process's window.
#include <sys/socket.h>
#include <unistd.h>

#include "shell/find_window.hpp"
#include "shell/posix/layer.hpp"
#include "shell/posix/window_table.hpp"

namespace korvel {
namespace {

// What findPosixWindow gives for a window of another process.
char otherProcessWindow;

// A connect to a bound datagram socket succeeds and sends nothing.
bool markExists(const std::string& name) {
    sockaddr_un addr;
    socklen_t len = 0;
    if (!posix::markAddress(name, addr, len)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return found;
}

}  // namespace

WindowHandle findPosixWindow(const std::string& className, const std::string& title) {
    {
        auto& table = posix::windowTable();
        std::lock_guard lock(table.m);
        for (const auto& [handle, w] : table.windows)
            if (!w->destroying && w->className == className && w->title == title) return handle;
    }
    return markExists(windowMarkName(className, title)) ? &otherProcessWindow : nullptr;
}

WindowHandle findWindow(const std::string& className, const std::string& title) {
    return findPosixWindow(className, title);
}

}  // namespace korvel
