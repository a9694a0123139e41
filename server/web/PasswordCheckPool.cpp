/*
 * Runs password verifications on a small pool of low-priority threads while the requesting thread
 * waits for the result. Check reserves a slot, queues the work by whether the name is known, and
 * enqueues one RunNext. RunNext takes from the known queue first. Release undoes the reservation
 * whether the check returns or throws.
 */
#include "PasswordCheckPool.h"

#include "PasswordHash.h"
#include "web/RandomToken.h"

#include <algorithm>
#include <future>
#include <memory>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

std::size_t DefaultPasswordCheckThreads() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    // Half the cores the process may run on, at least 1 and at most 2: 1 core gives 1, 4 give 2,
    // and 16 give 2.
    return std::clamp<std::size_t>(static_cast<std::size_t>(cores) / 2, 1, 2);
}

namespace {

// Below the request workers: a page preempts a hash, while a hash still gets its share of a
// busy processor and so never waits for ever.
constexpr int kHashingNiceness = 10;

// On Linux, PRIO_PROCESS with a thread id changes the nice value of that one thread alone.
void LowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kHashingNiceness);
}

} // namespace

// Unknown names may fill three quarters of the slots, rounded up: 8 slots allow 6, and 3 allow 3.
PasswordCheckPool::PasswordCheckPool(std::size_t threads, std::size_t maxPending)
    : maxPending_(maxPending), maxPendingUnknown_(maxPending - maxPending / 4),
      threads_(threads, LowerThisThreadsPriority) {
    // Made ahead, so that the first unknown name costs no more than any later one.
    threads_.Enqueue([this] { DummyHash(); });
}

PasswordCheckPool::~PasswordCheckPool() {
    threads_.Shutdown();
}

const std::string& PasswordCheckPool::DummyHash() {
    // A random password nobody knows, hashed like every stored one.
    std::call_once(dummyMade_, [this] { dummyHash_ = HashPassword(platform::web::NewRandomToken()); });
    return dummyHash_;
}

bool PasswordCheckPool::Reserve(const CheckRequester& from) {
    std::lock_guard lock(mutex_);
    // A full pool refuses everyone; unknown names are refused sooner, at their own limit.
    if (pending_ >= maxPending_ || (!from.known && pendingUnknown_ >= maxPendingUnknown_))
        return false;
    // Each non-empty address may have only one check pending, so a second one from it is refused.
    if (!from.address.empty() && !addresses_.insert(from.address).second)
        return false;
    ++pending_;
    pendingUnknown_ += from.known ? 0 : 1;
    return true;
}

void PasswordCheckPool::Release(const CheckRequester& from) {
    std::lock_guard lock(mutex_);
    --pending_;
    pendingUnknown_ -= from.known ? 0 : 1;
    if (!from.address.empty())
        addresses_.erase(from.address);
}

std::size_t PasswordCheckPool::Pending() {
    std::lock_guard lock(mutex_);
    return pending_;
}

void PasswordCheckPool::RunNext() {
    std::function<void()> check;
    {
        std::lock_guard lock(mutex_);
        // Known names go first; an unknown one runs only when no known check is waiting.
        auto& queue = knownQueue_.empty() ? unknownQueue_ : knownQueue_;
        if (queue.empty())
            return;
        check = std::move(queue.front());
        queue.pop_front();
    }
    check();
}

bool PasswordCheckPool::Hash(const std::string& typed, const std::optional<std::string>& stored) {
    if (stored)
        return VerifyPassword(typed, *stored);
    // Verifying against the dummy gives an unknown name the same work as a known one, and the
    // result is ignored.
    VerifyPassword(typed, DummyHash());
    return false;
}

PasswordCheckPool::Verdict PasswordCheckPool::Check(const std::string& typed,
                                                    const std::optional<std::string>& stored,
                                                    const CheckRequester& from) {
    // A stored value not in hash form is compared right away on the calling thread, without a slot
    // or the queue.
    if (stored && !IsPasswordHash(*stored))
        return VerifyPassword(typed, *stored) ? Verdict::Match : Verdict::NoMatch;
    if (!Reserve(from))
        return Verdict::Busy;
    auto answer = std::make_shared<std::promise<bool>>();
    auto verdict = answer->get_future();
    {
        std::lock_guard lock(mutex_);
        (from.known ? knownQueue_ : unknownQueue_).push_back([this, answer, typed, stored] {
            try {
                answer->set_value(Hash(typed, stored));
            } catch (...) {
                answer->set_exception(std::current_exception());
            }
        });
    }
    // One run per check queued: whichever check is first when a thread comes free runs.
    threads_.Enqueue([this] { RunNext(); });
    try {
        const bool match = verdict.get();
        Release(from);
        return match ? Verdict::Match : Verdict::NoMatch;
    } catch (...) {
        Release(from);
        throw;
    }
}
