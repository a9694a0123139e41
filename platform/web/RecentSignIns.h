#pragma once
// Where each account signed in lately: (name, address) pairs with the time of their last
// success, kept in memory only. While a name is guessed from many addresses, an address that
// signed in to it lately is known to be its owner's and keeps its place.

#include "web/Clock.h"
#include "web/TouchOrderedMap.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace platform::web {

// How long a sign-in keeps its address known to the account.
inline constexpr std::chrono::hours kRecentSignInMemory{24 * 30};
// Pairs kept at most; the stalest go first.
inline constexpr std::size_t kMaxRecentSignIns = 10000;

class RecentSignIns {
public:
    explicit RecentSignIns(const Clock& clock) : clock_(clock) {}

    // `name` is compared as given (fold it first).
    void Remember(const std::string& address, const std::string& name);
    bool Knows(const std::string& address, const std::string& name) const;

private:
    const Clock& clock_;
    mutable std::mutex mutex_;
    // By "address name", the stalest first: at the bound it makes room in one step.
    TouchOrderedMap<Clock::TimePoint> lastSuccess_;
};

} // namespace platform::web
