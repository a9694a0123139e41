#pragma once
// Owns one epoll instance: the stream server's loop registers each socket once and is told
// only about the ones that are ready, so an idle player costs nothing per wake-up.

#include "files/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <sys/epoll.h>
#include <vector>

namespace platform::media {

class EventPoller {
public:
    // Throws std::runtime_error with the system's text when no epoll instance can be made.
    EventPoller();

    // Watches `fd` for `events` (EPOLLIN, EPOLLOUT, EPOLLRDHUP...; hang-ups and errors are
    // always reported), reporting `tag` when it is ready. False when the kernel refuses (out
    // of memory or of watches): the caller gives the descriptor up rather than stop serving.
    // A closed descriptor leaves the set by itself.
    bool Add(int fd, void* tag, std::uint32_t events) noexcept;
    bool Change(int fd, void* tag, std::uint32_t events) noexcept;

    // Waits up to `timeoutMs` (-1: without end) for ready descriptors; an interrupted wait
    // returns none. The events stay valid until the next call. Nothing when the wait itself
    // fails, which only a broken instance does.
    std::optional<std::span<const epoll_event>> Wait(int timeoutMs) noexcept;

private:
    files::FileDescriptor epoll_;
    std::vector<epoll_event> ready_;
};

} // namespace platform::media
