#pragma once
// Slows password guessing. Failed sign-ins are counted per client address (the one that sends
// the attempt) and per (name, address); from the fifth failure in a row on either count, the
// next attempt must wait, 1 s and then twice as long after each further failure, up to 30 s.
// A count is "in a row": after kSignInFailureMemory without a failure it starts again. A
// success resets the count of its (name, address) and takes its own attempt off the
// address's count; the address's other failures stay, so an address cannot clear its guesses
// at other names by signing in to its own account. The counts belong to an address, so the
// right password from another address is never held back by someone else's guesses. An
// attempt that comes too early is refused at once with the time left, so a wait holds no
// thread and no connection.
//
// An attempt is counted as failed when it is let through, before its password is checked, and
// only one attempt at a time is checked per address and per (name, address): sessions of one
// address clicking together get no more checks than one session. A name that many addresses
// guess is counted on its own as well, for addresses where it has not signed in lately (the
// caller says which): from its twentieth such failure in a row those addresses wait as above,
// while an address the account uses keeps its place. The name's count starts again when its
// owner signs in.
//
// The counts are kept in the order of their last failure: forgetting old ones and making room
// takes a few steps per attempt, never a pass over the table.

#include "web/Clock.h"
#include "web/TouchOrderedMap.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::web {

// Failures in a row that cost nothing: a user who mistypes a few times is never kept waiting.
inline constexpr unsigned kSignInFailuresWithoutWait = 4;
// Failures of one name in a row from addresses where it has not signed in lately before they
// wait: more than a household's typing slips, far fewer than a guessing network's tries.
inline constexpr unsigned kNameFailuresWithoutWait = 20;
inline constexpr std::chrono::seconds kFirstSignInWait{1};
inline constexpr std::chrono::seconds kLongestSignInWait{30};
// Failures are forgotten after this long without one: a count starts again from zero.
inline constexpr std::chrono::minutes kSignInFailureMemory{15};
// The counts kept at most, so that guesses from many addresses or of many names cost bounded
// memory; the stalest go first.
inline constexpr std::size_t kMaxSignInFailureRecords = 100000;
// A name is counted by its first this many bytes: names longer than any account's share a
// count, and no count's key holds more than this and an address, so the table's bytes are
// bounded as well as its records.
inline constexpr std::size_t kMaxCountedNameBytes = 256;

class SignInBackoff;

// One attempt let through to its password check. It was counted as failed when it began; a
// success or an attempt that was never checked says so, else it stays a failure. While it
// lives, other attempts from its address are refused.
class SignInAttempt {
public:
    SignInAttempt(SignInAttempt&& other) noexcept;
    SignInAttempt& operator=(SignInAttempt&&) = delete;
    ~SignInAttempt();

    // The password matched: the pair's count and the name's start again, and the attempt no
    // longer counts against the address.
    void Succeeded();
    // The password was never checked (the checking pool turned it away): the counts are as
    // they were before it.
    void Unchecked();

private:
    friend class SignInBackoff;
    SignInAttempt(SignInBackoff& backoff, std::string address, std::string name, bool countsName);

    SignInBackoff* backoff_;
    std::string address_, name_;
    bool countsName_;
};

// The answer to an attempt: let through, or refused with the time left (zero when another
// attempt from the address is being checked right now).
struct SignInTurn {
    std::optional<SignInAttempt> attempt;
    std::chrono::milliseconds wait{0};
};

class SignInBackoff {
public:
    explicit SignInBackoff(const Clock& clock) : clock_(clock) {}

    // How long an attempt for `name` from `address` must still wait before it may be checked;
    // zero when it may be checked now (or when another is being checked). `name` is compared
    // as given (fold it first). `known` says whether the account signed in from the address
    // lately: if not, guesses of the name from everywhere may make it wait as well.
    std::chrono::milliseconds WaitFor(const std::string& address, const std::string& name,
                                      bool known = true) const;
    // Lets an attempt through, counting it as failed, or refuses it.
    SignInTurn Begin(const std::string& address, const std::string& name, bool known);

    // The wait after `failures` failures in a row, `free` of which cost nothing.
    static std::chrono::seconds WaitAfter(unsigned failures, unsigned free = kSignInFailuresWithoutWait);

    // Counts held now (addresses, pairs and names), and the bytes of their keys.
    std::size_t RecordCount() const;
    std::size_t RecordKeyBytes() const;
    // Counts looked at so far to forget old ones and make room: a few per attempt.
    std::size_t RecordsVisitedForRoom() const;

private:
    friend class SignInAttempt;

    struct Record {
        unsigned failures = 0;
        Clock::TimePoint last;   // of the last failure
        Clock::TimePoint until;  // no attempt is checked before this
        bool checking = false;   // an attempt of this address or pair is being checked
    };
    struct Before {
        std::optional<Record> address, pair;
    };

    // Ends an attempt begun by Begin; `outcome` as SignInAttempt names them.
    enum class Outcome { Failed, Succeeded, Unchecked };
    void End(const std::string& address, const std::string& name, bool countsName, Outcome outcome);

    // Under mutex_.
    std::chrono::milliseconds Left(const std::string& key, Clock::TimePoint now) const;
    std::optional<Record> Remembered(const std::string& key) const;
    bool Checking(const std::string& key) const;
    void Fail(const std::string& key, Clock::TimePoint now, unsigned free);
    void Restore(const std::string& key, const std::optional<Record>& record);
    // Takes back one failure of the name's count; a count left at none is forgotten.
    void TakeBackNameFailure(const std::string& name);
    // Forgets a few counts past kSignInFailureMemory and, at kMaxSignInFailureRecords, the
    // stalest: a bounded number of steps.
    void MakeRoom(Clock::TimePoint now);

    const Clock& clock_;
    mutable std::mutex mutex_;
    // An address alone, "address name" (an address holds no space), or " name" for a name
    // guessed from everywhere; the longest without a failure first.
    TouchOrderedMap<Record> records_;
    std::size_t visitedForRoom_ = 0;
    // The counts of an address and its pair before each attempt now being checked, keyed by
    // the pair: an attempt never checked puts them back, a success the address's.
    std::unordered_map<std::string, Before> before_;
};

} // namespace platform::web
