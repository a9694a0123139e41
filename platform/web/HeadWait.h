#pragma once
// A connection's wait for its request head, as other threads may look at it: since when it has
// been waiting (the connection table cuts the longest waiting for room), and a way to end it
// that leaves its socket to its own loop.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace platform::web {

class HeadWait {
public:
    virtual ~HeadWait() = default;

    // The connection starts waiting for a request head (at its start, after each answer).
    void AwaitHead() noexcept { waitingSince_ = std::chrono::steady_clock::now().time_since_epoch().count() | 1; }
    // Its head is complete: it waits no more until the next AwaitHead.
    void HeadArrived() noexcept { waitingSince_ = 0; }
    // Since when it has been waiting for a head (steady-clock ticks, never 0); 0 when it is not.
    std::int64_t WaitingSince() const noexcept { return waitingSince_.load(); }
    // From any thread: the connection ends on its own loop's thread, soon, if it is still
    // waiting for a head then.
    virtual void EndIfWaiting() = 0;

private:
    std::atomic<std::int64_t> waitingSince_{0};
};

} // namespace platform::web
