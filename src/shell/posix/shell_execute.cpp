#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "shell/shell_execute.hpp"

namespace korvel {
namespace {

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
