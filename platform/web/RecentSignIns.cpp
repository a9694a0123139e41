#include "web/RecentSignIns.h"

#include <algorithm>

namespace platform::web {

namespace {

std::string Key(const std::string& address, const std::string& name) {
    return address + ' ' + name;
}

} // namespace

void RecentSignIns::Remember(const std::string& address, const std::string& name) {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    lastSuccess_[Key(address, name)] = now;
    if (lastSuccess_.size() <= kMaxRecentSignIns)
        return;
    std::erase_if(lastSuccess_, [&](const auto& entry) { return now - entry.second >= kRecentSignInMemory; });
    if (lastSuccess_.size() > kMaxRecentSignIns) {
        lastSuccess_.erase(std::min_element(lastSuccess_.begin(), lastSuccess_.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
}

bool RecentSignIns::Knows(const std::string& address, const std::string& name) const {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    const auto found = lastSuccess_.find(Key(address, name));
    return found != lastSuccess_.end() && now - found->second < kRecentSignInMemory;
}

} // namespace platform::web
