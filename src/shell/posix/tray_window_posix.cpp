// The hidden window behind the tray icon on POSIX systems. GetModuleHandleW, RegisterClassW,
// CreateWindowExW, DestroyWindow, DefWindowProcW, LoadImageW and FindWindowW work on a table
// of window records and window classes in the process; a window's handle is the address of
// its record. Each window binds its mark, by which another copy finds it; SIGINT and SIGTERM
// close the windows as WM_CLOSE from another process would.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/system_error.hpp"
#include "shell/find_window.hpp"
#include "shell/posix/layer.hpp"
#include "shell/tray_window.hpp"

namespace korvel {

// The POSIX record mirrors the 32-bit layout.
const std::uint32_t notifyIconDataSize = 952;

namespace {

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

WindowTable& windowTable() {
    static WindowTable* table = new WindowTable;  // lives until the process ends
    return *table;
}

// The Unix socket address of a mark; false when the name does not fit.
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
    // a name longer than the address that bind takes
    if (!markAddress(name, addr, len)) raiseError("CreateWindowEx", "bind", ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) raiseLastError("CreateWindowEx", "socket");
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        const int error = errno;
        ::close(fd);
        // another copy took the mark between the program's look for it and now
        if (error == EADDRINUSE) throw WindowMarkTaken();
        raiseError("CreateWindowEx", "bind", error);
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

// What findPosixWindow gives for a window of another process.
char otherProcessWindow;

// The executable, as GetModuleHandleW(null) names it.
char thisModule;

// The close signals' handler only writes the signal's number into a pipe; a thread of its own
// reads it and posts the messages.
int signalPipe[2] = {-1, -1};

void onCloseSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
    errno = savedErrno;
}

void readCloseSignals() {
    for (;;) {
        unsigned char sig = 0;
        const ssize_t n = ::read(signalPipe[0], &sig, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (postToEveryWindow(wM_CLOSE) == 0) {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
    }
}

void installCloseSignalsOnce() {
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) raiseLastError("CreateWindowEx", "pipe2");
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
    std::thread(readCloseSignals).detach();
    struct sigaction sa {};
    sa.sa_handler = &onCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

// FindWindowW sees only the windows of the caller's own session; the user's id in the name
// keeps the marks of other users' copies apart in the same way.
std::string windowMarkName(const std::string& className, const std::string& title,
                           unsigned long userId) {
    std::string name(1, '\0');
    name += "KorvelWindow.";
    name += std::to_string(userId);
    name += '\0';
    name += className;
    name += '\0';
    name += title;
    return name;
}

std::string windowMarkName(const std::string& className, const std::string& title) {
    return windowMarkName(className, title, static_cast<unsigned long>(::getuid()));
}

// GetModuleHandleW: a handle that stands for the executable.
ModuleHandle getModuleHandle() {
    return &thisModule;
}

// RegisterClassW: a set of class names in the process; a second registration fails.
bool registerTrayWindowClass(ModuleHandle) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    return table.classes.insert(trayWindowClass).second;
}

// CreateWindowExW: a window record in the process's table that binds the window's mark.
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

bool isLiveWindow(WindowHandle wnd) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    return table.windows.count(wnd) != 0;
}

// DestroyWindow: the procedure gets WM_DESTROY, then the record and its mark are gone.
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

// DefWindowProcW: the default handling that matters here, WM_CLOSE destroys the window.
std::intptr_t defWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg == wM_CLOSE) destroyWindow(wnd);
    return 0;
}

// LoadImageW: the icon is drawn by nobody here; the handle stands for the image that was
// asked for.
IconHandle loadTrayIcon(ModuleHandle, const std::string&, int, int) {
    static char mainIcon;
    return &mainIcon;
}

// FindWindowW: a window of this process, else the mark of another process's window.
WindowHandle findPosixWindow(const std::string& className, const std::string& title) {
    {
        auto& table = windowTable();
        std::lock_guard lock(table.m);
        for (const auto& [handle, w] : table.windows)
            if (!w->destroying && w->className == className && w->title == title) return handle;
    }
    return markExists(windowMarkName(className, title)) ? &otherProcessWindow : nullptr;
}

WindowHandle findWindow(const std::string& className, const std::string& title) {
    return findPosixWindow(className, title);
}

std::size_t postToEveryWindow(std::uint32_t msg) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    for (const auto& entry : table.windows) queuePostMessage({entry.first, msg, 0, 0});
    return table.windows.size();
}

void installCloseSignals() {
    static std::once_flag once;
    std::call_once(once, installCloseSignalsOnce);
}

}  // namespace korvel
