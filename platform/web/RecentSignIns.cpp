/*
 * Stores the time of each address-and-name sign-in, capped at kMaxRecentSignIns, and answers
 * whether a pair signed in within kRecentSignInMemory.
 */
#include "web/RecentSignIns.h"

namespace platform::web {

namespace {

std::string Key(const std::string& address, const std::string& name) {
    // The pair is joined with a space, so an address and a name form one key.
    return address + ' ' + name;
}

} // namespace

void RecentSignIns::Remember(const std::string& address, const std::string& name) {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    lastSuccess_.Touch(Key(address, name)) = now;
    if (lastSuccess_.Size() > kMaxRecentSignIns)
        lastSuccess_.DropStalest();
}

bool RecentSignIns::Knows(const std::string& address, const std::string& name) const {
    const auto now = clock_.Now();
    std::lock_guard lock(mutex_);
    const Clock::TimePoint* last = lastSuccess_.Find(Key(address, name));
    // A sign-in exactly kRecentSignInMemory old is no longer known, since the comparison is
    // strict.
    return last != nullptr && now - *last < kRecentSignInMemory;
}

} // namespace platform::web
