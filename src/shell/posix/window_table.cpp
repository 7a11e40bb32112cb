/*
 * Holds the POSIX layer's shared table of windows and classes, with the helpers that read it and
 * the names and socket addresses of window marks. The table is created once and never freed; every
 * access holds its mutex, so helpers never keep it locked across a call back into a window
 * procedure.
 */
#include "shell/posix/window_table.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "shell/posix/layer.hpp"
#include "shell/posix/message_queue.hpp"

namespace korvel {
namespace posix {

WindowTable& windowTable() {
    static WindowTable* table = new WindowTable;
    return *table;
}

bool isLiveWindow(WindowHandle wnd) {
    auto& table = windowTable();
    std::lock_guard lock(table.m);
    return table.windows.count(wnd) != 0;
}

bool markAddress(const std::string& name, sockaddr_un& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // A name exactly as long as sun_path still fits, since the address length carries the size and
    // no terminator is stored.
    if (name.size() > sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, name.data(), name.size());
    len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
    return true;
}

}  // namespace posix

// FindWindowW sees only the windows of the caller's own session; the user's id in the name
// keeps the marks of other users' copies apart in the same way.
std::string windowMarkName(const std::string& className, const std::string& title,
                           unsigned long userId) {
    // The leading zero byte puts the socket in the Linux abstract namespace rather than the file
    // system; zero bytes also keep class "a" with title "bc" apart from class "ab" with title "c".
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

// A result of zero means no window was open; the close-signal reader then re-raises the signal
// with its default action.
std::size_t postToEveryWindow(std::uint32_t msg) {
    auto& table = posix::windowTable();
    std::lock_guard lock(table.m);
    for (const auto& entry : table.windows) queuePostMessage({entry.first, msg, 0, 0});
    return table.windows.size();
}

const TrayContext* trayContextOf(WindowHandle wnd) {
    auto& table = posix::windowTable();
    std::lock_guard lock(table.m);
    const auto it = table.windows.find(wnd);
    // The pointer belongs to the record, and destroyWindow frees it along with the record.
    return it == table.windows.end() ? nullptr : it->second->context.get();
}

}  // namespace korvel
