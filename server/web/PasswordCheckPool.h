#pragma once
// The slow password hash runs here, on a few threads of its own at a lower priority with a
// bounded queue, so that sign-ins, honest or not, can take neither the processor nor the
// request workers that serve signed-in pages: beyond the queue an attempt is turned away at
// once. An attempt for a name
// that has no account is checked against a dummy hash of the same cost, so its answer takes
// as long as a wrong password's and does not tell which names exist.

#include "web/WorkerPool.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

// Hashing threads: one per two cores, at most two, so pages always keep a core.
std::size_t DefaultPasswordCheckThreads();
// Checks running or waiting at most; each holds one request worker while it waits, so at most
// half of the listener's 64 workers ever wait on a sign-in.
inline constexpr std::size_t kMaxPendingPasswordChecks = 32;

class PasswordCheckPool {
public:
    enum class Verdict { Match, NoMatch, Busy };

    explicit PasswordCheckPool(std::size_t threads = DefaultPasswordCheckThreads(),
                               std::size_t maxPending = kMaxPendingPasswordChecks);
    ~PasswordCheckPool();
    PasswordCheckPool(const PasswordCheckPool&) = delete;
    PasswordCheckPool& operator=(const PasswordCheckPool&) = delete;

    // Does `typed` match `stored` (the account's stored value; nullopt when there is no such
    // account)? Waits for the answer; Busy at once when the queue is full. An old plain
    // password is compared on the caller's thread: it costs nothing to guard.
    Verdict Check(const std::string& typed, const std::optional<std::string>& stored);

private:
    const std::string& DummyHash();

    std::size_t maxPending_;
    std::atomic<std::size_t> pending_{0};
    std::once_flag dummyMade_;
    std::string dummyHash_;
    platform::web::WorkerPool threads_;  // last: joined before the rest goes
};
