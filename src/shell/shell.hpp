// The Windows shell side of the program: console, message box, browser, hidden window, tray
// icon and the main thread's message loop.
#pragma once

#include "shell/console.hpp"
#include "shell/find_window.hpp"
#include "shell/message_box.hpp"
#include "shell/shell_execute.hpp"
#include "shell/shell_notify_icon.hpp"
#include "shell/tray_icon.hpp"
