/*
 * On Windows, the message for an error code comes from FormatMessageW, and the last error comes
 * from GetLastError.
 */
#include <windows.h>

#include "text_utf.hpp"
#include "win_error.hpp"

namespace korvel {

std::string systemErrorMessage(unsigned long code) {
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    // When FormatMessageW finds no message, n is 0 and the text becomes, for example, "error 5".
    std::wstring text = n && buf ? std::wstring(buf, n) : L"error " + std::to_wstring(code);
    // The buffer was allocated by the system because of FORMAT_MESSAGE_ALLOCATE_BUFFER, so it must
    // be freed with LocalFree.
    if (buf) LocalFree(buf);
    // System messages end in a line break, which would otherwise land inside the exception text.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return fromWide(text);
}

void raiseLastError(const std::string& call) {
    raiseError(call, GetLastError());
}

}  // namespace korvel
