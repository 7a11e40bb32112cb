#include <windows.h>

#include <vector>

#include "current_dir.hpp"
#include "text_utf.hpp"
#include "win_error.hpp"

namespace korvel {

const char pathSeparator = '\\';

std::string currentDirectory() {
    std::vector<wchar_t> buf(512);
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
        if (n == 0) raiseLastError("GetCurrentDirectory");
        if (n < buf.size()) return fromWide(std::wstring_view(buf.data(), n));
        buf.resize(n);  // the size asked for, terminating NUL included
    }
}

}  // namespace korvel
