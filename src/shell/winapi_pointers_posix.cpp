#include "message_queue_posix.hpp"
#include "shell_notify_icon_posix.hpp"
#include "winapi_pointers.hpp"

namespace korvel {
namespace {

bool (*const shellNotifyIconProc)(std::uint32_t, const NotifyIconRecord&) = &trayShellNotify;
void (*const postMessageProc)(WindowHandle, std::uint32_t, std::uintptr_t,
                              std::intptr_t) = &korvel::postMessage;

}  // namespace

namespace imported {

bool c_Shell_NotifyIcon(std::uint32_t message, void* data) {
    return shellNotifyIconProc(message, *static_cast<const NotifyIconRecord*>(data));
}

// The quit message is a message for the thread, not for a window.
void postQuitMessage(int exitCode) {
    queuePostMessage({nullptr, wM_QUIT, static_cast<std::uintptr_t>(exitCode), 0});
}

void postMessage(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    postMessageProc(wnd, msg, wParam, lParam);
}

}  // namespace imported
}  // namespace korvel
