#pragma once
// Lets one notice per key through per interval: a client that keeps being refused is written
// to the log once a minute while it goes on, not once per request.

#include "web/Clock.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace platform::web {

class NoticeLimiter {
public:
    NoticeLimiter(const Clock& clock, std::chrono::milliseconds interval)
        : clock_(clock), interval_(interval) {}

    // True when no notice for `key` went through within the interval; it then counts as one.
    bool Allow(const std::string& key);

private:
    const Clock& clock_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::map<std::string, Clock::TimePoint> last_;
    Clock::TimePoint lastSweep_{};
};

} // namespace platform::web
