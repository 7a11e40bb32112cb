#include "core/system_error.hpp"

namespace korvel {

void raiseError(const char* call, int code) {
    throw WinApiError(call, std::error_code(code, systemErrorCategory()),
                      std::string(call) + ": " + systemErrorMessage(code));
}

void raiseError(const char* call, const char* posixCall, int code) {
    throw WinApiError(call, std::error_code(code, systemErrorCategory()),
                      std::string(call) + ": " + posixCall + ": " + systemErrorMessage(code));
}

}  // namespace korvel
