// Looking for a top-level window by class name and title.
#pragma once

#include <string>

#include "core/window_handle.hpp"

namespace korvel {

// FindWindowW: a window whose class name and title are both exactly these, or null. It only
// looks; the window found is not touched.
WindowHandle findWindow(const std::string& className, const std::string& title);

}  // namespace korvel
