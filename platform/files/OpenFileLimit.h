#pragma once
// The process's open-file limit. Servers hold a descriptor per client (players, web
// connections), and the usual soft limit of 1,024 is far below what the system allows.

#include <cstddef>

#include <sys/resource.h>

namespace platform::files {

// Raises the process's open-file limit to its hard limit. Returns the limit now in force.
inline std::size_t RaiseOpenFileLimit() noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        const auto before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            limit.rlim_cur = before;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : static_cast<std::size_t>(limit.rlim_cur);
}

} // namespace platform::files
