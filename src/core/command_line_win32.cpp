#include <windows.h>

#include <shellapi.h>

#include "command_line.hpp"
#include "text_utf.hpp"

namespace korvel {

// The Unicode command line, split as Windows splits it.
std::vector<std::string> programArguments(int, char**) {
    int n = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 1; wargv && i < n; ++i) args.push_back(fromWide(wargv[i]));
    if (wargv) LocalFree(wargv);
    return args;
}

}  // namespace korvel
