// The POSIX layer: what the Windows calls of the shell do on a system without them. Windows
// are records in a table of the process, served by the main thread's message queue. While it
// lives, each window holds its single-instance mark: a datagram socket bound in the abstract
// Unix namespace under a name made of the user's id, the class name and the title, which
// vanishes with the window or the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/shell_notify_icon.hpp"
#include "shell/window_messages.hpp"

namespace korvel {

// The main thread's message queue (message_loop_posix.cpp): what PostMessageW,
// PostQuitMessage and GetMessageW do for the one hidden window on Windows.
struct QueuedMessage {
    WindowHandle wnd = nullptr;
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Appends a message; safe from any thread and from a signal handler's helper thread.
void queuePostMessage(const QueuedMessage& m);

// Blocks until a message is there and takes it (GetMessageW).
QueuedMessage queueGetMessage();

// DispatchMessageW: hands the message to its window's procedure; a message for no live window
// is dropped.
void dispatchMessage(const QueuedMessage& m);

// The windows (tray_window_posix.cpp).

// The abstract socket address of a window's mark: a 0 byte, "KorvelWindow.", the user's id
// in decimal, a 0 byte, the class name, a 0 byte, the title. Without `userId`, the real user
// id of the process.
std::string windowMarkName(const std::string& className, const std::string& title,
                           unsigned long userId);
std::string windowMarkName(const std::string& className, const std::string& title);

// A window of this process with that class name and title, else a handle that stands for
// another process's window when its mark exists, else null. Never disturbs the window.
WindowHandle findPosixWindow(const std::string& className, const std::string& title);

// Whether the handle is a window of the process's table.
bool isLiveWindow(WindowHandle wnd);

// DestroyWindow: the window procedure gets WM_DESTROY, then the window and its mark are gone.
// False for a handle that is no live window.
bool destroyWindow(WindowHandle wnd);

// Posts `msg` to every live window of the process; the number of windows.
std::size_t postToEveryWindow(std::uint32_t msg);

// SIGINT and SIGTERM post WM_CLOSE to every window; with no window left they end the process
// as they would by default. Installed once; raises WinApiError "CreateWindowEx".
void installCloseSignals();

// The tray (shell_calls_posix.cpp).

// Shell_NotifyIconW's counterpart: nIM_ADD accepts an icon that is not there yet, nIM_MODIFY,
// nIM_SETFOCUS and nIM_DELETE one that is; a record that carries a balloon and is accepted
// writes "title: text" and a line break to standard error.
bool trayShellNotify(std::uint32_t message, const NotifyIconRecord& record);

}  // namespace korvel
