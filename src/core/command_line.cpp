/*
 * Checks whether any argument equals "--NoHideConsole" exactly, with case and spacing counting.
 */
#include "core/command_line.hpp"

#include <algorithm>

namespace korvel {

bool hasNoHideConsole(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--NoHideConsole") != args.end();
}

}  // namespace korvel
