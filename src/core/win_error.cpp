/*
 * Throws the WinApiError for a call and an error code, with the system's message for that code.
 */
#include "core/win_error.hpp"

namespace korvel {

void raiseError(const std::string& call, unsigned long code) {
    throw WinApiError(call, code, systemErrorMessage(code));
}

}  // namespace korvel
