/*
 * On POSIX systems, findWindow looks in this process's window table first, then for another
 * process's mark.
 */
#include "find_window.hpp"
#include "tray_window_posix.hpp"

namespace korvel {

WindowHandle findWindow(const std::string& className, const std::string& title) {
    return findPosixWindow(className, title);
}

}  // namespace korvel
