// The shell calls that reach outside the program, on POSIX systems; the tests link a
// recording stand-in in their place. Shell_NotifyIconW: the icons are kept by window and
// identifier, and a balloon is one line on standard error. ShellExecuteW: xdg-open with the
// address.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "core/stderr_text.hpp"
#include "core/text_utf.hpp"
#include "shell/posix/layer.hpp"
#include "shell/shell_execute.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {
namespace {

struct TrayArea {
    std::mutex m;
    std::set<std::pair<WindowHandle, std::uint32_t>> icons;
};

TrayArea& trayArea() {
    static TrayArea* area = new TrayArea;  // lives until the process ends
    return *area;
}

template <std::size_t N>
std::string fieldText(const std::array<char16_t, N>& field) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return fromUtf16(std::u16string_view(field.data(), n));
}

void writeBalloon(const NotifyIconRecord& r) {
    writeToStderr(fieldText(r.szInfoTitle) + ": " + fieldText(r.szInfo) + "\n");
}

// ShellExecuteW's results: a value above 32 for success, 2 when the file is not found,
// 0 when the system is out of resources.
constexpr std::intptr_t opened = 42;
constexpr std::intptr_t openerNotFound = 2;
constexpr std::intptr_t outOfResources = 0;

// The first executable regular file `name` in the folders of PATH; empty when none.
std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // an empty entry is the current folder
        const std::string dir = end > start ? folders.substr(start, end - start) : std::string(".");
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// In the child of a fork: closes every descriptor above standard error, so that the
// handler keeps neither the program's ports nor its single-instance mark.
void closeInheritedDescriptors() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
    const long max = ::sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd) ::close(static_cast<int>(fd));
}

}  // namespace

bool trayShellNotify(std::uint32_t message, const NotifyIconRecord& record) {
    auto& area = trayArea();
    const auto key = std::make_pair(record.hWnd, record.uID);
    bool accepted = false;
    {
        std::lock_guard lock(area.m);
        const bool present = area.icons.count(key) != 0;
        switch (message) {
            case nIM_ADD:
                accepted = !present && area.icons.insert(key).second;
                break;
            case nIM_MODIFY:
            case nIM_SETFOCUS:
                accepted = present;
                break;
            case nIM_DELETE:
                accepted = area.icons.erase(key) != 0;
                break;
            default:
                break;
        }
    }
    if (accepted && (message == nIM_ADD || message == nIM_MODIFY) &&
        (record.uFlags & nIF_INFO) != 0)
        writeBalloon(record);
    return accepted;
}

namespace imported {

bool c_Shell_NotifyIcon(std::uint32_t message, void* data) {
    return trayShellNotify(message, *static_cast<const NotifyIconRecord*>(data));
}

}  // namespace imported

bool sendNotifyIconRecord(std::uint32_t message, const NotifyIconRecord& record) {
    NotifyIconRecord copy = record;
    return imported::c_Shell_NotifyIcon(message, &copy);
}

// xdg-open with the address as its one argument, started without a shell. The handler is
// started from a short-lived intermediate child, so it is nobody's child to wait for.
std::intptr_t shellExecute(const std::string& file) {
    const std::string opener = findInPath("xdg-open");
    if (opener.empty()) return openerNotFound;
    char arg0[] = "xdg-open";
    std::string arg1 = file;
    char* const argv[] = {arg0, arg1.data(), nullptr};

    const pid_t child = ::fork();
    if (child < 0) return outOfResources;
    if (child == 0) {
        if (::fork() == 0) {
            closeInheritedDescriptors();
            ::execv(opener.c_str(), argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return opened;
}

}  // namespace korvel
