#include <chrono>
#include <thread>

#include "shell.hpp"

namespace korvel {

// Placeholders until the shell lands: no window; the program runs until it is ended.
WindowHandle findWindow(const std::string&, const std::string&) { return nullptr; }
void hideConsole() {}
void showMsgBoxErr(const std::string&) {}
std::optional<TrayIconInitResult> trayIconInit(const TerminatorData&, const std::string&) {
    static int window;
    return TrayIconInitResult{&window, {}};
}
void simpleMainWinMsgsLoop() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace korvel
