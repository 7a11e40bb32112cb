#include <pthread.h>

#include "stack_probe.hpp"

namespace korvel::test {

std::size_t currentStackReserve() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attr, &size);
    pthread_attr_destroy(&attr);
    return size;
}

}  // namespace korvel::test
