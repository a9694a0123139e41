#include "web/SignInBackoff.h"

#include <algorithm>

namespace platform::web {

namespace {

std::string PairKey(const std::string& address, const std::string& name) {
    return address + ' ' + name;
}

} // namespace

std::chrono::seconds SignInBackoff::WaitAfter(unsigned failures) {
    if (failures <= kSignInFailuresWithoutWait)
        return std::chrono::seconds(0);
    const unsigned doublings = failures - kSignInFailuresWithoutWait - 1;
    if (doublings >= 5)  // 2^5 s is past the longest wait already
        return kLongestSignInWait;
    return std::min(kFirstSignInWait * (1 << doublings), std::chrono::seconds(kLongestSignInWait));
}

std::chrono::milliseconds SignInBackoff::WaitFor(const std::string& address,
                                                 const std::string& name) const {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    return std::max(Left(address, now), Left(PairKey(address, name), now));
}

void SignInBackoff::RecordFailure(const std::string& address, const std::string& name) {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    Fail(address, now);
    Fail(PairKey(address, name), now);
    if (records_.size() > kMaxSignInFailureRecords)
        MakeRoom(now);
}

void SignInBackoff::RecordSuccess(const std::string& address, const std::string& name) {
    std::lock_guard lock(mutex_);
    records_.erase(address);
    records_.erase(PairKey(address, name));
}

void SignInBackoff::Fail(const std::string& key, Clock::TimePoint now) {
    Record& record = records_[key];
    ++record.failures;
    record.last = now;
    record.until = now + WaitAfter(record.failures);
}

std::chrono::milliseconds SignInBackoff::Left(const std::string& key, Clock::TimePoint now) const {
    const auto it = records_.find(key);
    if (it == records_.end() || it->second.until <= now)
        return std::chrono::milliseconds(0);
    // Rounded up: a wait shown or honoured as shorter than it is would be refused again.
    return std::chrono::ceil<std::chrono::milliseconds>(it->second.until - now);
}

void SignInBackoff::MakeRoom(Clock::TimePoint now) {
    std::erase_if(records_, [&](const auto& entry) {
        return now - entry.second.last >= kSignInFailureMemory;
    });
    while (records_.size() > kMaxSignInFailureRecords) {
        const auto stalest = std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            return a.second.last < b.second.last;
        });
        records_.erase(stalest);
    }
}

} // namespace platform::web
