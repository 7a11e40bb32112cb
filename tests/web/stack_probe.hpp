// How much stack the calling thread has.
#pragma once

#include <cstddef>

namespace korvel::test {

// The address space reserved for the calling thread's stack, in bytes.
std::size_t currentStackReserve();

}  // namespace korvel::test
