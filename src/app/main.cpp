// KorvelHTTP: a web server that shows the rig's downhole telemetry to the browsers of the
// station's local network. The entry runs the start-up sequence on the main thread and then
// serves the hidden window until the program is stopped. It wires the four libraries
// together: core (configuration, lifecycle, data model), acquisition (the data-source
// thread), web (the HTTP server thread) and shell (console, hidden window, tray icon).
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "acquisition/wits0_read.hpp"
#include "core/command_line.hpp"
#include "core/config.hpp"
#include "core/korvel_defs.hpp"
#include "core/local_addresses.hpp"
#include "core/socket_layer.hpp"
#include "core/terminator.hpp"
#include "core/threads.hpp"
#include "shell/shell.hpp"
#include "web/http_server.hpp"
#include "web/module_resources.hpp"

namespace korvel {
namespace {

// How long the end of the program waits for the answer to a stop request to go out.
constexpr std::chrono::seconds stopAnswerWait(2);

// Everything after the socket layer's start, on the main thread: hides the console unless
// asked not to, gives way to a copy that runs already, loads the configuration with the
// program's version, creates the hidden window with its tray icon and the current
// information, starts the acquisition and HTTP server threads, and serves the window until
// the quit message. The exit status of the program.
int runProgram(int argc, char** argv) {
    if (!hasNoHideConsole(programArguments(argc, argv))) hideConsole();

    if (findWindow(trayWindowClass, trayWindowTitle) != nullptr) return 0;  // a copy runs

    ProgCfg cfg = loadProgCfg();
    cfg.progVer = getModuleFileVersion();

    const TerminatorData td = terminatorInit();
    const std::string url = infoPageUrl(cfg.httpPort);

    std::optional<TrayIconInitResult> tray;
    try {
        tray = trayIconInit(td, url);
    } catch (const WindowMarkTaken&) {
        return 0;  // a copy that started at the same instant runs
    }
    if (!tray) {
        showMsgBoxErr("trayIconInit fail");
        return 0;
    }

    const InfoHolderPtr holder = initInfo();
    const TerminatorData running = terminatorSetMainWnd(td, tray->wnd);

    startThread("acquisition", [cfg, holder, running] { witsReadThread(cfg, holder, running); });
    startThread("HTTP server", [cfg, holder, running] { httpStart(cfg, holder, running); });

    simpleMainWinMsgsLoop();
    // The answer to a stop request is written after the termination has begun: the program
    // ends once it is out, or after a short while for a browser that does not take it.
    terminatorAwaitExitHolds(running, stopAnswerWait);
    return 0;
}

// The one-line report of a failure that ends the program.
void report(const std::string& failure) {
    std::fprintf(stderr, "KorvelHTTP: %s\n", failure.c_str());
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    korvel::SocketLayer sockets;  // released as main returns, whichever way
    if (const std::optional<std::string> failure = sockets.start()) {
        korvel::report(*failure);
        return 1;
    }
    try {
        return korvel::runProgram(argc, argv);
    } catch (const std::exception& e) {
        korvel::report(e.what());
    } catch (...) {
        korvel::report("unknown failure");
    }
    return 1;
}
