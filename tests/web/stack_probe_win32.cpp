#include <windows.h>

#include <cstdint>

#include "stack_probe.hpp"

namespace korvel::test {
namespace {

// The bottom of the calling thread's stack reservation: the allocation that holds `inside`.
std::uintptr_t reserveBottom(const void* inside) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(inside, &region, sizeof region) == 0) return 0;
    return reinterpret_cast<std::uintptr_t>(region.AllocationBase);
}

// The guard pages and the page that is never committed at the bottom of a stack.
constexpr std::size_t bottomGuard = 16 * 1024;

}  // namespace

std::size_t currentStackReserve() {
    // the regions of the reservation (never committed, guard, committed) one after the other
    const char here = 0;
    const std::uintptr_t bottom = reserveBottom(&here);
    std::uintptr_t at = bottom;
    MEMORY_BASIC_INFORMATION region{};
    while (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != 0 &&
           reinterpret_cast<std::uintptr_t>(region.AllocationBase) == bottom)
        at += region.RegionSize;
    return at - bottom;
}

std::size_t currentStackLeft() {
    const char here = 0;
    return reinterpret_cast<std::uintptr_t>(&here) - reserveBottom(&here) - bottomGuard;
}

bool stackReserveHasAFloor() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

}  // namespace korvel::test
