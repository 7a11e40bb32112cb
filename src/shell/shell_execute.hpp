// Opening a file or an address with the default handler.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// ShellExecuteW with no owner, the handler's default verb and SW_SHOWNORMAL. The result is
// ShellExecuteW's, unchanged: above 32 on success.
std::intptr_t shellExecute(const std::string& file);

// What the tray window opens its address with: shellExecute unless replaced. Returns the
// one it replaces.
using ShellExecuteProc = std::intptr_t (*)(const std::string& file);
ShellExecuteProc setShellExecuteProc(ShellExecuteProc proc);

// Calls the current ShellExecuteProc.
std::intptr_t openAddress(const std::string& file);

}  // namespace korvel
