#pragma once
// Timing a piece of work as a program meets it when it starts: in a child process of its own,
// so that what earlier runs left in the allocator (pages already faulted in, freed blocks ready
// for reuse) helps no run. Each side of a comparison then starts from the same memory state.

#include "Alternated.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

// Milliseconds `work` takes in a forked child, timed inside the child around `work` only and
// handed back through a pipe. Exits the bench when the child fails.
inline double ColdMilliseconds(const std::function<void()>& work) {
    ::malloc_trim(0); // the child starts with no more free heap than the parent holds back
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        const double taken = Milliseconds(work);
        const bool sent = ::write(pipeEnds[1], &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken);
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    double taken = -1;
    const bool received = ::read(pipeEnds[0], &taken, sizeof taken) == static_cast<ssize_t>(sizeof taken);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a timed child process failed\n");
        std::exit(1);
    }
    return taken;
}

// As Alternate, each turn's two sides run cold, each in a child process of its own.
inline PairTimes AlternateCold(int runs, const std::function<void()>& measured, const std::function<void()>& baseline) {
    std::vector<double> ours, bare;
    for (int run = 0; run < runs; ++run) {
        ours.push_back(ColdMilliseconds(measured));
        bare.push_back(ColdMilliseconds(baseline));
    }
    return {Median(ours), Median(bare)};
}

} // namespace bench
