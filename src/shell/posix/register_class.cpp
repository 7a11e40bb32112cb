// RegisterClassW: a set of class names in the process; a second registration fails.
#include "shell/posix/window_table.hpp"
#include "shell/tray_window.hpp"

namespace korvel {

bool registerTrayWindowClass(ModuleHandle) {
    auto& table = posix::windowTable();
    std::lock_guard lock(table.m);
    return table.classes.insert(trayWindowClass).second;
}

}  // namespace korvel
