#include <unistd.h>

#include <cerrno>
#include <vector>

#include "current_dir.hpp"
#include "win_error.hpp"

namespace korvel {

const char pathSeparator = '/';

std::string currentDirectory() {
    std::vector<char> buf(512);
    for (;;) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        if (errno != ERANGE) raiseLastError("GetCurrentDirectory");
        buf.resize(buf.size() * 2);
    }
}

}  // namespace korvel
