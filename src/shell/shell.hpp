// The Windows shell side of the program: console, message box, browser, hidden window, tray
// icon and the main thread's message loop.
#pragma once

#include "console.hpp"
#include "find_window.hpp"
#include "message_box.hpp"
#include "shell_execute.hpp"
#include "shell_notify_icon.hpp"
#include "tray_icon.hpp"
