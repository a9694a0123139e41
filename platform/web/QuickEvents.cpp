#include "web/QuickEvents.h"

#include <algorithm>

namespace platform::web {

namespace {

rusage ThreadUsage() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage;
}

std::chrono::microseconds Cpu(const rusage& usage) {
    const auto seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    const auto micros = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
}

} // namespace

EventMeter::EventMeter() : start_(ThreadUsage()) {}

bool EventMeter::Quick(std::chrono::microseconds cpuLimit) const {
    const rusage now = ThreadUsage();
    // A voluntary switch means the thread slept: on a file, a lock, a child or a timer.
    return now.ru_nvcsw == start_.ru_nvcsw && Cpu(now) - Cpu(start_) <= cpuLimit;
}

bool QuickEvents::IsQuick(const std::string& kind) const {
    std::lock_guard lock(mutex_);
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
    if (found->second != kExcluded)
        found->second = quick ? std::min(found->second + 1, kRunsToTrust) : 0;
}

void QuickEvents::Exclude(const std::string& kind) {
    std::lock_guard lock(mutex_);
    const auto found = streaks_.find(kind);
    if (found != streaks_.end())
        found->second = kExcluded;
    else if (streaks_.size() < kMaxKinds)
        streaks_.emplace(kind, kExcluded);
}

} // namespace platform::web
