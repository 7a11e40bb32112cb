/*
 * Converts the text to UTF-16 and passes it to ShellExecuteW with no owner, verb, parameters or
 * folder.
 */
#include <windows.h>

#include <shellapi.h>

#include "shell_execute.hpp"
#include "text_utf.hpp"

namespace korvel {

std::intptr_t shellExecute(const std::string& file) {
    const std::wstring wideFile = toWide(file);
    return reinterpret_cast<std::intptr_t>(
        ShellExecuteW(nullptr, nullptr, wideFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

}  // namespace korvel
