#include "shell/tray_icon.hpp"

#include "shell/shell_execute.hpp"
#include "shell/tray_window.hpp"
#include "shell/winapi_pointers.hpp"

namespace korvel {
namespace {

// What a termination request does to the hidden window.
void postClose(WindowHandle wnd) {
    imported::postMessage(wnd, wM_CLOSE, 0, 0);
}

}  // namespace

std::optional<TrayIconInitResult> trayIconInit(const TerminatorData& td, const std::string& url) {
    setMainWindowCloser(&postClose);
    const ModuleHandle module = getModuleHandle();
    if (!registerTrayWindowClass(module)) return std::nullopt;
    const WindowHandle wnd =
        createTrayWindow(module, std::make_unique<TrayContext>(TrayContext{td, url}));
    const IconHandle icon = loadTrayIcon(getModuleHandle(), trayIconName, 16, 16);
    const ShellBalloonInf balloon{trayBalloonTitle, url, trayBalloonTimeOut, nIIF_USER};
    if (!shell_NotifyIcon(nIM_ADD, wnd, icon, url, balloon, wM_USER)) return std::nullopt;
    return TrayIconInitResult{wnd, {icon}};
}

std::intptr_t trayWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    if (msg == wM_DESTROY) {
        shell_NotifyIcon(nIM_DELETE, wnd, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        imported::postQuitMessage(0);
        return 0;
    }
    // The icon has no notification version: wParam is its identifier, lParam the mouse message.
    if (msg == wM_USER && wParam == 0 && lParam == wM_LBUTTONDBLCLK) {
        const TrayContext* ctx = trayContextOf(wnd);
        if (ctx != nullptr && terminatorGetInitStep(ctx->td) > 0) shellExecute(ctx->url);
        return 0;
    }
    return defWindowProc(wnd, msg, wParam, lParam);
}

void trayIconModify(const std::optional<TrayIconInitResult>& tray, std::size_t index) {
    if (!tray || index >= tray->icons.size()) return;
    shell_NotifyIcon(nIM_MODIFY, tray->wnd, tray->icons[index], std::nullopt, std::nullopt,
                     std::nullopt);
}

WindowHandle trayIconGetWinHandle(const std::optional<TrayIconInitResult>& tray) {
    return tray ? tray->wnd : nullptr;
}

}  // namespace korvel
