#pragma once
// The CPU time of a process and every process below it, read from /proc: per thread in
// nanoseconds where that tells the whole story, else per process in clock ticks (which also
// hold the threads that have ended, but only to the nearest 10 ms).

#include <cstdint>
#include <map>
#include <sys/types.h>

struct TreeCpu {
    std::map<pid_t, std::uint64_t> threadNanoseconds; // by thread id, from schedstat
    double processSeconds = 0;                        // the processes' own totals, from stat
    int processes = 0;
};

TreeCpu ReadTreeCpu(pid_t root);

// CPU seconds used between two readings of the same tree: the threads' nanoseconds when every
// thread of the first reading is still there and the processes' ticks show no time beyond
// them (a thread that came and went between the readings); else the ticks.
double CpuSecondsBetween(const TreeCpu& before, const TreeCpu& after);
