#pragma once
// How many cores this process may run on (a bench is run under taskset to match a machine).

#include <sched.h>

namespace bench {

inline int UsableCores() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
}

} // namespace bench
