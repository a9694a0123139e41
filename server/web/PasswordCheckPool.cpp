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
    return std::clamp<std::size_t>(static_cast<std::size_t>(cores) / 2, 1, 2);
}

namespace {

// Below the request workers: a page preempts a hash, while a hash still gets its share of a
// busy processor and so never waits for ever.
constexpr int kHashingNiceness = 10;

void LowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kHashingNiceness);
}

} // namespace

PasswordCheckPool::PasswordCheckPool(std::size_t threads, std::size_t maxPending)
    : maxPending_(maxPending), threads_(threads, LowerThisThreadsPriority) {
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

PasswordCheckPool::Verdict PasswordCheckPool::Check(const std::string& typed,
                                                    const std::optional<std::string>& stored) {
    if (stored && !IsPasswordHash(*stored))
        return VerifyPassword(typed, *stored) ? Verdict::Match : Verdict::NoMatch;
    if (pending_.fetch_add(1) >= maxPending_) {
        pending_.fetch_sub(1);
        return Verdict::Busy;
    }
    auto answer = std::make_shared<std::promise<bool>>();
    auto verdict = answer->get_future();
    threads_.Enqueue([this, answer, typed, stored] {
        try {
            const bool match = stored ? VerifyPassword(typed, *stored)
                                      : (VerifyPassword(typed, DummyHash()), false);
            answer->set_value(match);
        } catch (...) {
            answer->set_exception(std::current_exception());
        }
    });
    try {
        const bool match = verdict.get();
        pending_.fetch_sub(1);
        return match ? Verdict::Match : Verdict::NoMatch;
    } catch (...) {
        pending_.fetch_sub(1);
        throw;
    }
}
