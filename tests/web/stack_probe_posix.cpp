#include <pthread.h>

#include <cstdint>

#include "stack_probe.hpp"

namespace korvel::test {
namespace {

struct Stack {
    std::uintptr_t low = 0;  // the lowest usable address
    std::size_t size = 0;
};

Stack currentStack() {
    Stack s;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return s;
    void* low = nullptr;
    pthread_attr_getstack(&attr, &low, &s.size);
    pthread_attr_destroy(&attr);
    s.low = reinterpret_cast<std::uintptr_t>(low);
    return s;
}

}  // namespace

std::size_t currentStackReserve() {
    return currentStack().size;
}

std::size_t currentStackLeft() {
    const char here = 0;
    return reinterpret_cast<std::uintptr_t>(&here) - currentStack().low;
}

bool stackReserveHasAFloor() {
    return false;
}

}  // namespace korvel::test
