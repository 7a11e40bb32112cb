#include <windows.h>

#include "stack_probe.hpp"

namespace korvel::test {

std::size_t currentStackReserve() {
    // from the bottom of the stack's reservation to the top of the stack
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(&region, &region, sizeof region) == 0) return 0;
    const auto* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    return static_cast<std::size_t>(static_cast<const char*>(tib->StackBase) -
                                    static_cast<const char*>(region.AllocationBase));
}

}  // namespace korvel::test
