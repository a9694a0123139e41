#include "EventPoller.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::media {
namespace {

// Enough for a burst of connections; more wait for the next call.
constexpr std::size_t kReadyBatch = 256;

bool Control(int epoll, int operation, int fd, void* tag, std::uint32_t events) noexcept {
    epoll_event event{};
    event.events = events;
    event.data.ptr = tag;
    return ::epoll_ctl(epoll, operation, fd, &event) == 0;
}

} // namespace

EventPoller::EventPoller() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), ready_(kReadyBatch) {
    if (!epoll_.valid())
        throw std::runtime_error(std::string("epoll_create1: ") + std::strerror(errno));
}

bool EventPoller::Add(int fd, void* tag, std::uint32_t events) noexcept {
    return Control(epoll_.get(), EPOLL_CTL_ADD, fd, tag, events);
}

bool EventPoller::Change(int fd, void* tag, std::uint32_t events) noexcept {
    return Control(epoll_.get(), EPOLL_CTL_MOD, fd, tag, events);
}

std::optional<std::span<const epoll_event>> EventPoller::Wait(int timeoutMs) noexcept {
    const int count = ::epoll_wait(epoll_.get(), ready_.data(), static_cast<int>(ready_.size()), timeoutMs);
    if (count < 0) {
        if (errno == EINTR)
            return std::span<const epoll_event>{};
        return std::nullopt;
    }
    return std::span<const epoll_event>(ready_.data(), static_cast<std::size_t>(count));
}

} // namespace platform::media
