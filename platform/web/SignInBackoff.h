#pragma once
// Slows password guessing. Failed sign-ins are counted per client address and per (name,
// address); from the fifth failure in a row on either count, the next attempt must wait, 1 s
// and then twice as long after each further failure, up to 30 s. A success resets both
// counts. The counts belong to an address, so the right password from another address is
// never held back by someone else's guesses. An attempt that comes too early is refused at
// once with the time left, so a wait holds no thread and no connection.

#include "web/Clock.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace platform::web {

// Failures in a row that cost nothing: a user who mistypes a few times is never kept waiting.
inline constexpr unsigned kSignInFailuresWithoutWait = 4;
inline constexpr std::chrono::seconds kFirstSignInWait{1};
inline constexpr std::chrono::seconds kLongestSignInWait{30};
// An address or name whose last failure is this old is forgotten when room is needed.
inline constexpr std::chrono::minutes kSignInFailureMemory{15};
// The counts kept at most, so that guesses from many addresses or of many names cost bounded
// memory; the stalest go first.
inline constexpr std::size_t kMaxSignInFailureRecords = 100000;

class SignInBackoff {
public:
    explicit SignInBackoff(const Clock& clock) : clock_(clock) {}

    // How long an attempt for `name` from `address` must still wait before it may be checked;
    // zero when it may be checked now. `name` is compared as given (fold it first).
    std::chrono::milliseconds WaitFor(const std::string& address, const std::string& name) const;
    void RecordFailure(const std::string& address, const std::string& name);
    void RecordSuccess(const std::string& address, const std::string& name);

    // The wait after `failures` failures in a row.
    static std::chrono::seconds WaitAfter(unsigned failures);

private:
    struct Record {
        unsigned failures = 0;
        Clock::TimePoint last;   // of the last failure
        Clock::TimePoint until;  // no attempt is checked before this
    };
    // Under mutex_.
    void Fail(const std::string& key, Clock::TimePoint now);
    std::chrono::milliseconds Left(const std::string& key, Clock::TimePoint now) const;
    void MakeRoom(Clock::TimePoint now);

    const Clock& clock_;
    mutable std::mutex mutex_;
    // An address alone, or "address name" (an address holds no space).
    std::map<std::string, Record> records_;
};

} // namespace platform::web
