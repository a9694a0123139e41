#include "web/QuickEvents.h"

#include <algorithm>
#include <ctime>

namespace platform::web {

namespace {

long VoluntarySwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// The thread's CPU time as the scheduler counts it. (getrusage's user and system times are
// split by clock ticks and can count a millisecond's sleep as CPU.)
std::chrono::nanoseconds ThreadCpu() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

EventMeter::EventMeter()
    : switches_(VoluntarySwitches()), cpu_(ThreadCpu()), started_(std::chrono::steady_clock::now()) {}

bool EventMeter::Quick(std::chrono::microseconds cpuLimit) const {
    const auto cpu = ThreadCpu() - cpu_;
    if (cpu > cpuLimit)
        return false;
    // A voluntary switch means the thread slept: on a file, a lock, a child or a timer. The
    // time it spent off the CPU tells a moment's wait on a busy lock from a real one.
    if (VoluntarySwitches() == switches_)
        return true;
    return std::chrono::steady_clock::now() - started_ - cpu <= kBriefWait;
}

namespace {

std::string ItemKey(const std::string& kind, const std::string& item) {
    return kind + '\n' + item;
}

} // namespace

bool QuickEvents::IsQuick(const std::string& kind, const std::string& item) const {
    std::lock_guard lock(mutex_);
    if (excluded_.contains(ItemKey(kind, item)))
        return false;
    const auto found = streaks_.find(kind);
    return found != streaks_.end() && found->second >= kRunsToTrust;
}

void QuickEvents::Record(const std::string& kind, bool quick) {
    std::lock_guard lock(mutex_);
    auto found = streaks_.find(kind);
    if (found == streaks_.end()) {
        if (!quick || streaks_.size() >= kMaxKinds)
            return;
        found = streaks_.emplace(kind, 0).first;
    }
    found->second = quick ? std::min(found->second + 1, kRunsToTrust) : 0;
}

void QuickEvents::Exclude(const std::string& kind, const std::string& item) {
    std::lock_guard lock(mutex_);
    // Past the bound the kind as a whole stays with the workers: an item is never let back.
    if (excluded_.size() < kMaxKinds)
        excluded_.insert(ItemKey(kind, item));
    else
        streaks_.erase(kind);
}

} // namespace platform::web
