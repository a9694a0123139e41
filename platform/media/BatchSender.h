#pragma once
// Sends one message on each of many sockets with as few system calls as the kernel allows.
// A packet of a live stream goes out to every player at once; one system call per player is
// most of what serving a crowd costs. Where io_uring may be used, every send of a round is
// handed to the kernel in one call; where it may not (an old kernel, a sandbox that forbids it),
// each is sent with its own sendmsg. Either way a send never waits: a socket that cannot take
// everything takes what it can, and the caller learns how much.

#include <cstddef>
#include <memory>
#include <span>
#include <sys/types.h>
#include <sys/uio.h>

namespace platform::media {

struct OutgoingMessage {
    int fd = -1;
    std::span<const iovec> slices;
    ssize_t result = 0; // bytes the socket took, or -errno
};

class BatchSender {
public:
    enum class Way { RingWhereAllowed, OneCallEach };
    // Sets up the kernel's submission ring when it can (and is asked to); never throws.
    explicit BatchSender(Way way = Way::RingWhereAllowed) noexcept;
    ~BatchSender();
    BatchSender(const BatchSender&) = delete;
    BatchSender& operator=(const BatchSender&) = delete;

    // Whether rounds go to the kernel in one call (else one sendmsg per message).
    bool Batched() const noexcept { return ring_ != nullptr; }

    // Sends every message without waiting and fills in each one's result.
    void SendAll(std::span<OutgoingMessage> messages) noexcept;

    // One message on its own, the same way a round would send it.
    static ssize_t SendNow(int fd, std::span<const iovec> slices) noexcept;

private:
    struct Ring;
    std::unique_ptr<Ring> ring_;

    void SendThroughRing(std::span<OutgoingMessage> messages) noexcept;
};

} // namespace platform::media
