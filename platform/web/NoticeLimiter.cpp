#include "web/NoticeLimiter.h"

namespace platform::web {

bool NoticeLimiter::Allow(const std::string& key) {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    // Once an interval, keys whose interval has passed are forgotten, so the map holds only
    // the keys noticed within the last two intervals.
    if (now - lastSweep_ >= interval_) {
        std::erase_if(last_, [&](const auto& entry) { return now - entry.second >= interval_; });
        lastSweep_ = now;
    }
    const auto [it, added] = last_.try_emplace(key, now);
    if (added)
        return true;
    if (now - it->second < interval_)
        return false;
    it->second = now;
    return true;
}

} // namespace platform::web
