// The system calls of the core on POSIX systems: arguments, current directory, socket layer,
// time zone and error texts.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

#include "core/command_line.hpp"
#include "core/current_dir.hpp"
#include "core/korvel_defs.hpp"
#include "core/socket_layer.hpp"
#include "core/system_error.hpp"

namespace korvel {

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const char pathSeparator = '/';

std::string currentDirectory() {
    std::vector<char> buf(512);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        if (errno != ERANGE) raiseLastError("GetCurrentDirectory", "getcwd");
        buf.resize(buf.size() * 2);
    }
}

// POSIX sockets need no start-up; a peer that closes while we write must not kill the process.
std::optional<std::string> SocketLayer::start() {
    std::signal(SIGPIPE, SIG_IGN);
    started_ = true;
    return std::nullopt;
}

SocketLayer::~SocketLayer() = default;

TimeZone currentTimeZone() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        throw std::system_error(errno, std::generic_category(),
                                "localtime_r: the local time zone is not available");
    return TimeZone{std::chrono::seconds(local.tm_gmtoff)};
}

const std::error_category& systemErrorCategory() {
    return std::generic_category();
}

std::string systemErrorMessage(int code) {
    return std::strerror(code);
}

void raiseLastError(const char* call) {
    raiseError(call, errno);
}

void raiseLastError(const char* call, const char* posixCall) {
    raiseError(call, posixCall, errno);
}

}  // namespace korvel
