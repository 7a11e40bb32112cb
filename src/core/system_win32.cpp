// The system calls of the core on Windows: arguments, current directory, socket layer, time
// zone and error texts.
#include <windows.h>
#include <winsock2.h>

#include <shellapi.h>

#include <vector>

#include "core/command_line.hpp"
#include "core/current_dir.hpp"
#include "core/korvel_defs.hpp"
#include "core/socket_layer.hpp"
#include "core/system_error.hpp"
#include "core/text_utf.hpp"

namespace korvel {

// The Unicode command line, split as Windows splits it.
std::vector<std::string> programArguments(int, char**) {
    int n = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 1; wargv && i < n; ++i) args.push_back(fromWide(wargv[i]));
    if (wargv) LocalFree(wargv);
    return args;
}

const char pathSeparator = '\\';

std::string currentDirectory() {
    std::vector<wchar_t> buf(512);
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0) raiseLastError("GetCurrentDirectory");
        if (n < buf.size()) return fromWide(std::wstring_view(buf.data(), n));
        buf.resize(n);  // the size asked for, terminating NUL included
    }
}

// Windows Sockets 2.2, requested and required.
std::optional<std::string> SocketLayer::start() {
    const std::string failure = "Failed to initialise WinSock";
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return failure;
    if (data.wVersion != MAKEWORD(2, 2)) {
        WSACleanup();
        return failure;
    }
    started_ = true;
    return std::nullopt;
}

SocketLayer::~SocketLayer() {
    if (started_) WSACleanup();
}

// The bias in force now, daylight saving included: the difference between the local and the
// UTC form of this instant.
TimeZone currentTimeZone() {
    FILETIME utc{};
    FILETIME local{};
    GetSystemTimeAsFileTime(&utc);
    if (!FileTimeToLocalFileTime(&utc, &local)) raiseLastError("FileTimeToLocalFileTime");
    auto asInt = [](const FILETIME& f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                      f.dwLowDateTime);
    };
    const long long diff100ns = asInt(local) - asInt(utc);
    // the bias is a whole number of minutes; round away the instant between the two reads
    const long long minutes =
        (diff100ns + (diff100ns >= 0 ? 300000000LL : -300000000LL)) / 600000000LL;
    return TimeZone{std::chrono::seconds(minutes * 60)};
}

const std::error_category& systemErrorCategory() {
    return std::system_category();
}

std::string systemErrorMessage(int code) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring text =
        n && buf ? std::wstring(buf, n) : L"error " + std::to_wstring(static_cast<DWORD>(code));
    if (buf) LocalFree(buf);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return fromWide(text);
}

void raiseLastError(const char* call) {
    raiseError(call, static_cast<int>(GetLastError()));
}

}  // namespace korvel
