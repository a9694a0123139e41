#pragma once
// The CPU time a process has used, as tests and benchmarks measure a server they started.

#include <sys/types.h>

namespace testsupport {

// User plus system CPU seconds of `pid` (all its threads); 0 when it cannot be read.
double ProcessCpuSeconds(pid_t pid);

} // namespace testsupport
