#pragma once
// Which connections that await an answer (nothing sent yet, or a describe before the stream's
// first header) a stream server closes to stay within its caps. Idle sockets must neither lock
// players out nor take the descriptors players need; but a burst of players from one address
// (a household behind NAT, players reconnecting after a profile change) is normal, and each of
// them sends its request a moment after it connects.

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::media {

struct UnansweredConnection {
    std::string_view address;
    std::chrono::steady_clock::time_point since; // awaiting an answer since
};

struct UnansweredLimits {
    std::size_t perAddress = 16;
    std::size_t total = 64;
    // A connection younger than this may still be a player whose request is on its way: it
    // does not count against its address's cap yet. The total cap holds at once.
    std::chrono::milliseconds grace{1000};
};

// Positions in `waiting` to close, oldest first: per address, the oldest past the grace beyond
// `perAddress`; then, while more than `total` would stay, the oldest of those left.
std::vector<std::size_t> ConnectionsOverCaps(const std::vector<UnansweredConnection>& waiting,
                                             const UnansweredLimits& limits,
                                             std::chrono::steady_clock::time_point now);

} // namespace platform::media
