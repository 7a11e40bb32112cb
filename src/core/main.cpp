// KorvelHTTP: a web server that shows the rig's downhole telemetry to the browsers of the
// station's local network. The entry runs the start-up sequence on the main thread and then
// serves the hidden window until the program is stopped.
#include <cstdio>
#include <exception>

#include "command_line.hpp"
#include "config.hpp"
#include "http_server.hpp"
#include "korvel_defs.hpp"
#include "module_resources.hpp"
#include "shell.hpp"
#include "socket_layer.hpp"
#include "terminator.hpp"
#include "threads.hpp"
#include "wits0_read.hpp"

namespace korvel {
namespace {

constexpr const char* mainWindowName = "KorvelHTTP";

// Steps 2 to 12 of the start-up; the exit status of the program.
int runProgram(int argc, char** argv) {
    if (!hasNoHideConsole(programArguments(argc, argv))) hideConsole();

    if (findWindow(mainWindowName, mainWindowName) != nullptr) return 0;  // a copy runs

    ProgCfg cfg = loadProgCfg();
    cfg.progVer = getModuleFileVersion();

    const TerminatorData td = terminatorInit();
    const std::string url = infoPageUrl(cfg.httpPort);

    const auto tray = trayIconInit(td, url);
    if (!tray) {
        showMsgBoxErr("trayIconInit fail");
        return 0;
    }

    const InfoHolderPtr holder = initInfo();
    const TerminatorData running = terminatorSetMainWnd(td, tray->wnd);

    startThread("acquisition", [cfg, holder, running] { witsReadThread(cfg, holder, running); });
    startThread("HTTP server", [cfg, holder, running] { httpStart(cfg, holder, running); });

    simpleMainWinMsgsLoop();
    return 0;
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    korvel::SocketLayer sockets;
    if (!sockets.start()) {
        std::fputs("Failed to initialise WinSock\n", stderr);
        return 1;
    }
    try {
        return korvel::runProgram(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "KorvelHTTP: %s\n", e.what());
    } catch (...) {
        std::fputs("KorvelHTTP: unknown failure\n", stderr);
    }
    return 1;
}
