#include "tray_window_posix.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "tray_window.hpp"
#include "win_error.hpp"

namespace korvel {
namespace {

struct PosixWindow {
    std::string className;
    std::string title;
    std::unique_ptr<TrayContext> context;
    int mark = -1;
    bool destroying = false;
};

// The handle of a window is the address of its record.
struct WindowTable {
    std::mutex m;
    std::set<std::string> classes;
    std::map<WindowHandle, std::unique_ptr<PosixWindow>> windows;
};

WindowTable& windowTable() {
    static WindowTable* table = new WindowTable;  // lives until the process ends
    return *table;
}

// What findPosixWindow gives for a window of another process.
char otherProcessWindow;

// The executable, as GetModuleHandleW(null) names it.
char thisModule;

// An address for the mark; false when the name does not fit.
bool markAddress(const std::string& name, sockaddr_un& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (name.size() > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, name.data(), name.size());
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    return true;
}

int bindMark(const std::string& name) {
    sockaddr_un addr;
    socklen_t len = 0;
    if (!markAddress(name, addr, len)) raiseError("CreateWindowEx", ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) raiseLastError("CreateWindowEx");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        const int error = errno;
        ::close(fd);
        raiseError("CreateWindowEx", static_cast<unsigned long>(error));
    }
    return fd;
}

// A connect to a bound datagram socket succeeds and sends nothing.
bool markExists(const std::string& name) {
    sockaddr_un addr;
    socklen_t len = 0;
    if (!markAddress(name, addr, len)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool found = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return found;
}

bool isLiveWindow(WindowHandle wnd) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    return table.windows.count(wnd) != 0;
}

}  // namespace

std::string windowMarkName(const std::string& className, const std::string& title) {
    std::string name(1, '\0');
    name += className;
    name += '\0';
    name += title;
    return name;
}

WindowHandle findPosixWindow(const std::string& className, const std::string& title) {
    {
        auto& table = windowTable();
        std::lock_guard lock(table.m);
        for (const auto& [handle, w] : table.windows)
            if (!w->destroying && w->className == className && w->title == title) return handle;
    }
    return markExists(windowMarkName(className, title)) ? &otherProcessWindow : nullptr;
}

bool destroyWindow(WindowHandle wnd) {
    auto& table = windowTable();
    {
        std::lock_guard lock(table.m);
        const auto it = table.windows.find(wnd);
        if (it == table.windows.end() || it->second->destroying) return false;
        it->second->destroying = true;
    }
    trayWindowProc(wnd, wM_DESTROY, 0, 0);
    std::unique_ptr<PosixWindow> gone;
    {
        std::lock_guard lock(table.m);
        const auto it = table.windows.find(wnd);
        gone = std::move(it->second);
        table.windows.erase(it);
    }
    ::close(gone->mark);
    return true;
}

std::size_t postToEveryWindow(std::uint32_t msg) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    for (const auto& entry : table.windows) queuePostMessage({entry.first, msg, 0, 0});
    return table.windows.size();
}

void dispatchMessage(const QueuedMessage& m) {
    if (m.wnd != nullptr && isLiveWindow(m.wnd)) trayWindowProc(m.wnd, m.msg, m.wParam, m.lParam);
}

ModuleHandle getModuleHandle() {
    return &thisModule;
}

bool registerTrayWindowClass(ModuleHandle) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    return table.classes.insert(trayWindowClass).second;
}

WindowHandle createTrayWindow(ModuleHandle, std::unique_ptr<TrayContext> context) {
    installCloseSignals();
    auto w = std::make_unique<PosixWindow>();
    w->className = trayWindowClass;
    w->title = trayWindowTitle;
    w->context = std::move(context);
    w->mark = bindMark(windowMarkName(w->className, w->title));
    const WindowHandle handle = w.get();
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    table.windows.emplace(handle, std::move(w));
    return handle;
}

const TrayContext* trayContextOf(WindowHandle wnd) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    const auto it = table.windows.find(wnd);
    return it == table.windows.end() ? nullptr : it->second->context.get();
}

// The default handling that matters here: WM_CLOSE destroys the window.
std::intptr_t defWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg == wM_CLOSE) destroyWindow(wnd);
    return 0;
}

// The icon is drawn by nobody here: the handle stands for the image that was asked for.
IconHandle loadTrayIcon(ModuleHandle, const std::string&, int, int) {
    static char mainIcon;
    return &mainIcon;
}

void simpleMainWinMsgsLoop() {
    for (;;) {
        const QueuedMessage m = queueGetMessage();
        if (m.msg == wM_QUIT) return;
        dispatchMessage(m);
    }
}

}  // namespace korvel
