/*
 * Sends every address opening through a procedure that can be replaced, with shellExecute as the
 * default.
 */
#include "shell_execute.hpp"

namespace korvel {
namespace {

ShellExecuteProc shellExecuteProc = &shellExecute;

}  // namespace

ShellExecuteProc setShellExecuteProc(ShellExecuteProc proc) {
    const ShellExecuteProc old = shellExecuteProc;
    // A null procedure puts back the default.
    shellExecuteProc = proc ? proc : &shellExecute;
    return old;
}

std::intptr_t openAddress(const std::string& file) {
    return shellExecuteProc(file);
}

}  // namespace korvel
