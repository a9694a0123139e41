#pragma once
// How many cores this process may run on (a bench is run under taskset to match a machine), and
// the split of them between a server and the load generator that measures it, so that the
// generator never takes the server's cores and its own limit shows apart from the server's.

#include <sched.h>

#include <vector>

namespace bench {

inline std::vector<int> UsableCoreList() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::vector<int> list;
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &cpus))
                list.push_back(cpu);
    return list;
}

inline int UsableCores() {
    return static_cast<int>(UsableCoreList().size());
}

// The calling thread, and every thread and process it starts afterwards, runs on `cores` only.
inline void RunOn(const std::vector<int>& cores) {
    if (cores.empty())
        return;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int cpu : cores)
        CPU_SET(cpu, &cpus);
    sched_setaffinity(0, sizeof cpus, &cpus);
}

// The first half of the usable cores for the servers, the rest for the load generator; with a
// single core both share it.
struct CoreSplit {
    std::vector<int> server;
    std::vector<int> client;
};

inline CoreSplit SplitCores() {
    const auto all = UsableCoreList();
    if (all.size() < 2)
        return {all, all};
    const auto half = all.begin() + static_cast<long>(all.size() / 2);
    return {std::vector<int>(all.begin(), half), std::vector<int>(half, all.end())};
}

} // namespace bench
