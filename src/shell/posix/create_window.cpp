// CreateWindowExW: a window record in the process's table that binds the window's mark.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/win_error.hpp"
#include "shell/posix/layer.hpp"
#include "shell/posix/window_table.hpp"
#include "shell/tray_window.hpp"

namespace korvel {
namespace {

int bindMark(const std::string& name) {
    sockaddr_un addr;
    socklen_t len = 0;
    if (!posix::markAddress(name, addr, len)) raiseError("CreateWindowEx", ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) raiseLastError("CreateWindowEx");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        const int error = errno;
        ::close(fd);
        // another copy took the mark between the program's look for it and now
        if (error == EADDRINUSE) throw WindowMarkTaken();
        raiseError("CreateWindowEx", static_cast<unsigned long>(error));
    }
    return fd;
}

}  // namespace

WindowHandle createTrayWindow(ModuleHandle, std::unique_ptr<TrayContext> context) {
    installCloseSignals();
    auto w = std::make_unique<posix::PosixWindow>();
    w->className = trayWindowClass;
    w->title = trayWindowTitle;
    w->context = std::move(context);
    w->mark = bindMark(windowMarkName(w->className, w->title));
    const WindowHandle handle = w.get();
    auto& table = posix::windowTable();
    std::lock_guard lock(table.m);
    table.windows.emplace(handle, std::move(w));
    return handle;
}

}  // namespace korvel
