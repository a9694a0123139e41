/*
 * Reads a process tree's CPU time from /proc by recursing through each thread's children list, and
 * compares two readings.
 */
#include "TreeCpu.h"

#include "support/ProcessCpu.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void AddProcess(pid_t pid, TreeCpu& reading) {
    const std::filesystem::path process = "/proc/" + std::to_string(pid);
    reading.processSeconds += testsupport::ProcessCpuSeconds(pid);
    ++reading.processes;
    std::error_code error;
    // A process that has vanished yields no tasks, since errors go to `error` and are not thrown.
    for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        // schedstat's first field is the thread's time on CPU in nanoseconds.
        if (schedstat >> onCpu)
            reading.threadNanoseconds[static_cast<pid_t>(std::stol(task.path().filename()))] = onCpu;
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child)
            AddProcess(child, reading);
    }
}

} // namespace

TreeCpu ReadTreeCpu(pid_t root) {
    TreeCpu reading;
    AddProcess(root, reading);
    return reading;
}

double CpuSecondsBetween(const TreeCpu& before, const TreeCpu& after) {
    const double ticks = after.processSeconds - before.processSeconds;
    std::uint64_t nanoseconds = 0;
    for (const auto& [thread, onCpu] : after.threadNanoseconds) {
        const auto earlier = before.threadNanoseconds.find(thread);
        nanoseconds += onCpu - (earlier == before.threadNanoseconds.end() ? 0 : earlier->second);
    }
    for (const auto& [thread, onCpu] : before.threadNanoseconds)
        if (!after.threadNanoseconds.contains(thread))
            return ticks; // its time after the first reading is only in the ticks
    const double threads = static_cast<double>(nanoseconds) / 1e9;
    // Each process's ticks are cut to a whole tick at each reading.
    const double tick = 1.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    // At 100 ticks a second with 3 processes the ticks must exceed the threads' sum by over 0.03 s
    // to win.
    return ticks > threads + tick * std::max(before.processes, after.processes) ? ticks : threads;
}
