#include "shell/console.hpp"

namespace korvel {

// A terminal is no window of the program's own: there is nothing to hide.
WindowHandle getConsoleWindow() {
    return nullptr;
}

void hideConsole() {}

}  // namespace korvel
