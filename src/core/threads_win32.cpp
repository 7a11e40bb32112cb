#include <windows.h>

#include <process.h>

#include <cstdint>
#include <memory>

#include "core/threads.hpp"

namespace korvel {
namespace {

unsigned __stdcall runBody(void* arg) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return 0;
}

}  // namespace

bool startSmallStackThread(std::size_t stackReserve, std::function<void()> body) {
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would be the first commit and the
    // reserve would stay the executable's default.
    const std::uintptr_t handle =
        _beginthreadex(nullptr, static_cast<unsigned>(stackReserve), &runBody, owned.get(),
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) return false;
    owned.release();  // the thread owns it now
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    return true;
}

}  // namespace korvel
