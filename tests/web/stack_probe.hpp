// How much stack the calling thread has.
#pragma once

#include <cstddef>

namespace korvel::test {

// The address space reserved for the calling thread's stack, in bytes.
std::size_t currentStackReserve();

// How many bytes of stack the calling thread has left below the caller's frame, short of the
// guard at the bottom.
std::size_t currentStackLeft();

// True where the system gives every thread at least 1 MiB of stack, whatever is asked for:
// Wine does, for the libraries it runs on.
bool stackReserveHasAFloor();

}  // namespace korvel::test
