#pragma once
// The time source of session time-outs; tests pass a clock they move by hand.

#include <chrono>

namespace platform::web {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace platform::web
