// The window calls behind the tray icon: module handle, window class, the hidden window with
// its context, default handling and the icon image. Each platform file gives them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/tray_icon.hpp"

namespace korvel {

using ModuleHandle = void*;

// GetModuleHandleW(null); raises WinApiError "GetModuleHandle".
ModuleHandle getModuleHandle();

// RegisterClassW for the class trayWindowClass with trayWindowProc; false when it fails.
bool registerTrayWindowClass(ModuleHandle module);

// CreateWindowExW for the hidden window (never shown), bound to `context` for its lifetime;
// raises WinApiError "CreateWindowEx".
WindowHandle createTrayWindow(ModuleHandle module, std::unique_ptr<TrayContext> context);

// The context bound to the window; null for a window without one.
const TrayContext* trayContextOf(WindowHandle wnd);

// DefWindowProcW.
std::intptr_t defWindowProc(WindowHandle wnd, std::uint32_t msg, std::uintptr_t wParam,
                            std::intptr_t lParam);

// LoadImageW of the icon resource `name` at cx x cy pixels; raises WinApiError "LoadImage".
IconHandle loadTrayIcon(ModuleHandle module, const std::string& name, int cx, int cy);

}  // namespace korvel
