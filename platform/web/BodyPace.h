#pragma once
// Whether a request body arrives too slowly to be waited for (the rule of ListenerLimits.h).

#include "web/ListenerLimits.h"

#include <chrono>
#include <cstddef>

namespace platform::web {

// `received` bytes of the body have come in `elapsed` since the head was complete.
inline bool BodyTooSlow(std::size_t received, std::chrono::steady_clock::duration elapsed) {
    if (elapsed >= kBodyTimeout)
        return true;
    if (elapsed < kBodyGracePeriod)
        return false;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<long double>(received) * 1000 <
           static_cast<long double>(kMinBodyBytesPerSecond) * milliseconds;
}

} // namespace platform::web
