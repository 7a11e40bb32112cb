/*
 * Converts both names from UTF-8 to UTF-16 and asks FindWindowW, which returns null when no window
 * matches.
 */
#include <windows.h>

#include "find_window.hpp"
#include "text_utf.hpp"

namespace korvel {

WindowHandle findWindow(const std::string& className, const std::string& title) {
    const std::wstring wideClass = toWide(className);
    const std::wstring wideTitle = toWide(title);
    return FindWindowW(wideClass.c_str(), wideTitle.c_str());
}

}  // namespace korvel
