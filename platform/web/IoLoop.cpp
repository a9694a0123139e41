#include "web/IoLoop.h"

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace platform::web {

namespace {

// Marks in an event's data for the two sockets that are not connections.
char kListeningMark;
char kWakeMark;

constexpr int kEventsPerWait = 128;
constexpr std::chrono::milliseconds kTickInterval{1000};

} // namespace

IoLoop::IoLoop(const std::string& name, int listening, std::function<void(IoLoop&)> accept)
    : listening_(listening), accept_(std::move(accept)),
      epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!epoll_.valid() || !wake_.valid())
        throw std::runtime_error("cannot make an I/O loop");
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.ptr = &kWakeMark;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, wake_.get(), &wake) != 0)
        throw std::runtime_error("cannot make an I/O loop");
    thread_ = std::thread([this, name] {
        ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
        Run();
    });
}

void IoLoop::StartAccepting() {
    if (!WatchListening())
        throw std::runtime_error("cannot watch the listening socket");
}

bool IoLoop::WatchListening() {
    epoll_event listen{};
    listen.events = EPOLLIN | EPOLLEXCLUSIVE;
    listen.data.ptr = &kListeningMark;
    return ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listening_, &listen) == 0;
}

void IoLoop::PauseAccepting(std::chrono::milliseconds pause) {
    if (acceptResumes_)
        return;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listening_, nullptr);
    acceptResumes_ = std::chrono::steady_clock::now() + pause;
}

IoLoop::~IoLoop() {
    Stop();
}

IoLoop::Watcher* IoLoop::Adopt(int socket, std::unique_ptr<Watcher> watcher) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = watcher.get();
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, socket, &event) != 0)
        return nullptr;
    Watcher* held = watcher.get();
    owned_.emplace(held, Held{std::move(watcher), socket});
    return held;
}

void IoLoop::Retire(Watcher& watcher) {
    // Out of the set now: closing the socket is not enough when a process started meanwhile
    // still holds a copy of it, and its events would then name a watcher that is gone.
    if (const auto found = owned_.find(&watcher); found != owned_.end())
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, found->second.socket, nullptr);
    retired_.push_back(&watcher);
}

void IoLoop::FreeRetired() {
    for (Watcher* watcher : retired_)
        owned_.erase(watcher);
    retired_.clear();
}

void IoLoop::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        posted_.push_back(std::move(task));
    }
    Wake();
}

void IoLoop::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
}

void IoLoop::Stop() {
    stopping_ = true;
    Wake();
    if (thread_.joinable())
        thread_.join();
}

void IoLoop::RunPosted() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(wake_.get(), &count, sizeof count);
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(posted_);
    }
    for (auto& task : tasks)
        task();
}

void IoLoop::Run() {
    epoll_event events[kEventsPerWait];
    auto nextTick = std::chrono::steady_clock::now() + kTickInterval;
    for (;;) {
        const auto wakeAt = acceptResumes_ ? std::min(nextTick, *acceptResumes_) : nextTick;
        const auto untilTick = std::chrono::duration_cast<std::chrono::milliseconds>(
            wakeAt - std::chrono::steady_clock::now());
        const int ready = ::epoll_wait(epoll_.get(), events, kEventsPerWait,
                                       static_cast<int>(std::max<std::int64_t>(0, untilTick.count()) + 1));
        for (int i = 0; i < ready; ++i) {
            void* mark = events[i].data.ptr;
            if (mark == &kWakeMark)
                RunPosted();
            else if (mark == &kListeningMark)
                accept_(*this);
            else
                static_cast<Watcher*>(mark)->OnEvents(events[i].events);
        }
        FreeRetired();
        const auto now = std::chrono::steady_clock::now();
        if (acceptResumes_ && now >= *acceptResumes_ && WatchListening())
            acceptResumes_.reset();
        if (now >= nextTick) {
            nextTick = now + kTickInterval;
            for (auto& [watcher, held] : owned_)
                watcher->OnTick(now);
            FreeRetired();
        }
        if (stopping_) {
            RunPosted();
            break;
        }
    }
    if (!acceptResumes_)
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, listening_, nullptr);
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        posted_.clear();
    }
    retired_.clear();
    owned_.clear();
}

} // namespace platform::web
