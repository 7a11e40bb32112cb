// Opening a file or an address with the default handler.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// ShellExecuteW with no owner, the handler's default verb and SW_SHOWNORMAL. The result is
// ShellExecuteW's, unchanged: above 32 on success.
std::intptr_t shellExecute(const std::string& file);

}  // namespace korvel
