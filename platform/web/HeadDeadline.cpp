#include "web/HeadDeadline.h"

#include <algorithm>

#include <sys/socket.h>

namespace platform::web {

namespace {

using Steady = std::chrono::steady_clock;

std::int64_t NowTicks() noexcept {
    // Never 0, which means "not waiting".
    return Steady::now().time_since_epoch().count() | 1;
}

} // namespace

void HeadDeadline::Watched::AwaitHead() noexcept {
    waitingSince_ = NowTicks();
}

void HeadDeadline::Watched::Cut() noexcept {
    waitingSince_ = 0;
    // Shutdown leaves the descriptor to the library.
    ::shutdown(socket_, SHUT_RDWR);
}

HeadDeadline::HeadDeadline(std::chrono::milliseconds limit) : limit_(limit) {
    thread_ = std::thread([this] { Run(); });
}

HeadDeadline::~HeadDeadline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HeadDeadline::Add(Watched& connection) {
    std::lock_guard lock(mutex_);
    watched_.insert(&connection);
}

void HeadDeadline::Remove(Watched& connection) {
    std::lock_guard lock(mutex_);
    watched_.erase(&connection);
}

void HeadDeadline::Run() {
    // A tenth of the limit between checks (at most a second): a head is cut soon after its time.
    const auto interval = std::clamp(limit_ / 10, std::chrono::milliseconds(50),
                                     std::chrono::milliseconds(1000));
    const auto limitTicks = std::chrono::duration_cast<Steady::duration>(limit_).count();
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval, [this] { return stopping_; })) {
        const std::int64_t now = NowTicks();
        for (Watched* connection : watched_) {
            const std::int64_t since = connection->waitingSince_.load();
            if (since == 0 || now - since < limitTicks)
                continue;
            connection->Cut();
        }
    }
}

} // namespace platform::web
