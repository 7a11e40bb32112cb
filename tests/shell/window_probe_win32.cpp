// korvel_window_probe: looks at a running KorvelHTTP from another process, for the
// whole-program runs under Wine.
//   korvel_window_probe find    exit status 0 when the window "KorvelHTTP" exists, else 1
//   korvel_window_probe icon    0 when that window's tray icon (identifier 0) is in the tray
//   korvel_window_probe close   posts WM_CLOSE to that window; 0 when it was found
#include <windows.h>

#include <shellapi.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    const HWND wnd = FindWindowW(L"KorvelHTTP", L"KorvelHTTP");
    if (what == "find") return wnd ? 0 : 1;
    if (what == "close") return wnd && PostMessageW(wnd, WM_CLOSE, 0, 0) ? 0 : 1;
    if (what == "icon") {
        if (!wnd) return 1;
        // A change of nothing: the shell accepts it only for an icon it has.
        NOTIFYICONDATAW nid;
        std::memset(&nid, 0, sizeof nid);
        nid.cbSize = offsetof(NOTIFYICONDATAW, guidItem) + sizeof(GUID);
        nid.hWnd = wnd;
        nid.uID = 0;
        nid.uFlags = 0;
        return Shell_NotifyIconW(NIM_MODIFY, &nid) ? 0 : 1;
    }
    std::fputs("usage: korvel_window_probe find|icon|close\n", stderr);
    return 2;
}
