// The process's table of windows and window classes, shared by the POSIX layer's window
// calls. A window's handle is the address of its record.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "shell/tray_icon.hpp"

namespace korvel::posix {

struct PosixWindow {
    std::string className;
    std::string title;
    std::unique_ptr<TrayContext> context;
    int mark = -1;
    bool destroying = false;
};

struct WindowTable {
    std::mutex m;
    std::set<std::string> classes;
    std::map<WindowHandle, std::unique_ptr<PosixWindow>> windows;
};

// Lives until the process ends.
WindowTable& windowTable();

bool isLiveWindow(WindowHandle wnd);

// The Unix socket address of a mark; false when the name does not fit.
bool markAddress(const std::string& name, sockaddr_un& addr, socklen_t& len);

}  // namespace korvel::posix
