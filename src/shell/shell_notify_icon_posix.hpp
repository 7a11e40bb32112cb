// The notification area of the POSIX layer: there is no task bar, so the icons are only
// kept by window and identifier, and a balloon is shown as one line on standard error.
#pragma once

#include <cstdint>

#include "shell_notify_icon.hpp"

namespace korvel {

// Shell_NotifyIconW's counterpart: nIM_ADD accepts an icon that is not there yet, nIM_MODIFY,
// nIM_SETFOCUS and nIM_DELETE one that is; a record that carries a balloon and is accepted
// writes "title: text" and a line break to standard error.
bool trayShellNotify(std::uint32_t message, const NotifyIconRecord& record);

}  // namespace korvel
