#pragma once
// The slow password hash runs here, on a few threads of its own at a lower priority with a
// bounded queue, so that sign-ins, honest or not, can take neither the processor nor the
// request workers that serve signed-in pages: beyond the queue an attempt is turned away at
// once. An attempt for a name
// that has no account is checked against a dummy hash of the same cost, so its answer takes
// as long as a wrong password's and does not tell which names exist.
//
// Each address has at most one check waiting or running, so the queue serves addresses in
// turn; a check from an address where the account signed in lately goes before the others and
// has room kept for it, so that guesses from many addresses never shut out the account's owner.

#include "web/WorkerPool.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

// Hashing threads: one per two cores, at most two, so pages always keep a core.
std::size_t DefaultPasswordCheckThreads();
// Checks running or waiting at most; each holds one request worker while it waits, so at most
// half of the listener's 64 workers ever wait on a sign-in.
inline constexpr std::size_t kMaxPendingPasswordChecks = 32;

// Who asks for a check: the client's address (empty: not counted per address) and whether the
// account signed in from there lately.
struct CheckRequester {
    std::string address;
    bool known = false;
};

class PasswordCheckPool {
public:
    enum class Verdict { Match, NoMatch, Busy };

    // A quarter of `maxPending` is kept for known requesters.
    explicit PasswordCheckPool(std::size_t threads = DefaultPasswordCheckThreads(),
                               std::size_t maxPending = kMaxPendingPasswordChecks);
    ~PasswordCheckPool();
    PasswordCheckPool(const PasswordCheckPool&) = delete;
    PasswordCheckPool& operator=(const PasswordCheckPool&) = delete;

    // Does `typed` match `stored` (the account's stored value; nullopt when there is no such
    // account)? Waits for the answer; Busy at once when the queue has no room for the
    // requester or already holds a check of its address. An old plain password is compared on
    // the caller's thread: it costs nothing to guard.
    Verdict Check(const std::string& typed, const std::optional<std::string>& stored,
                  const CheckRequester& from = {});
    // Checks running or waiting.
    std::size_t Pending();

private:
    // Takes a place for `from` in the queue; false when there is none.
    bool Reserve(const CheckRequester& from);
    void Release(const CheckRequester& from);
    // Runs the first waiting check, a known requester's first.
    void RunNext();
    bool Hash(const std::string& typed, const std::optional<std::string>& stored);
    const std::string& DummyHash();

    std::size_t maxPending_;
    std::size_t maxPendingUnknown_;
    std::mutex mutex_;
    std::size_t pending_ = 0, pendingUnknown_ = 0;
    std::set<std::string> addresses_;  // with a check waiting or running
    std::deque<std::function<void()>> knownQueue_, unknownQueue_;
    std::once_flag dummyMade_;
    std::string dummyHash_;
    platform::web::WorkerPool threads_;  // last: joined before the rest goes
};
