// GetModuleHandleW and LoadImageW: handles that stand for the executable and its icon.
#include "shell/tray_window.hpp"

namespace korvel {
namespace {

// The executable, as GetModuleHandleW(null) names it.
char thisModule;

}  // namespace

ModuleHandle getModuleHandle() {
    return &thisModule;
}

// The icon is drawn by nobody here: the handle stands for the image that was asked for.
IconHandle loadTrayIcon(ModuleHandle, const std::string&, int, int) {
    static char mainIcon;
    return &mainIcon;
}

}  // namespace korvel
