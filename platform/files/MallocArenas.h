#pragma once
// The allocator's arenas. glibc gives threads up to eight arenas per core, and each keeps the
// memory freed into it: the media graphs' streaming threads come and go with every file played,
// spread their frames over dozens of arenas, and the process grows with each play.

#include <malloc.h>

namespace platform::files {

// Few arenas: the freed memory is found again by the next graph instead of staying behind in
// an arena no thread uses any more. Call before the first thread starts.
inline constexpr int kMallocArenas = 2;

inline void CapMallocArenas() noexcept { ::mallopt(M_ARENA_MAX, kMallocArenas); }

} // namespace platform::files
