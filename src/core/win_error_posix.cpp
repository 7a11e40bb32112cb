/*
 * On POSIX systems the error code is an errno value, and its message comes from strerror.
 */
#include <cerrno>
#include <cstring>

#include "win_error.hpp"

namespace korvel {

std::string systemErrorMessage(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

void raiseLastError(const std::string& call) {
    raiseError(call, static_cast<unsigned long>(errno));
}

}  // namespace korvel
