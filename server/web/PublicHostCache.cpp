#include "PublicHostCache.h"

PublicHostCache::PublicHostCache(Lookup lookup, std::chrono::seconds reuse)
    : lookup_(std::move(lookup)), reuse_(reuse) {}

std::string PublicHostCache::Get() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (answer_ && Clock::now() - answeredAt_ < reuse_)
            return *answer_;
        if (!inFlight_)
            break;
        if (answer_)
            return *answer_;  // stale, but better than holding a request thread for seconds
        done_.wait(lock);
    }
    inFlight_ = true;
    lock.unlock();
    std::string host;
    try {
        host = lookup_();
    } catch (...) {
        host.clear();
    }
    lock.lock();
    inFlight_ = false;
    answer_ = host;
    answeredAt_ = Clock::now();
    done_.notify_all();
    return host;
}
