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

EventMeter::EventMeter() : start_(ThreadUsage()), started_(std::chrono::steady_clock::now()) {}

bool EventMeter::Quick(std::chrono::microseconds cpuLimit) const {
    const rusage now = ThreadUsage();
    const auto cpu = Cpu(now) - Cpu(start_);
    if (cpu > cpuLimit)
        return false;
    // A voluntary switch means the thread slept: on a file, a lock, a child or a timer. The
    // time it spent off the CPU tells a moment's wait on a busy lock from a real one.
    if (now.ru_nvcsw == start_.ru_nvcsw)
        return true;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_);
    return elapsed - cpu <= kBriefWait;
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
