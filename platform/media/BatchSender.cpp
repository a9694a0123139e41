#include "BatchSender.h"

#include <algorithm>
#include <cerrno>
#include <liburing.h>
#include <sys/socket.h>
#include <vector>

namespace platform::media {
namespace {

// Sends handed to the kernel per call; a larger round goes in several calls.
constexpr unsigned kRingEntries = 256;

// MSG_DONTWAIT makes a send that cannot go on at once complete with what was taken (or
// EAGAIN) instead of being parked in the kernel until the socket has room: the caller keeps
// the rest and watches the socket itself, exactly as with a non-blocking sendmsg.
constexpr unsigned kSendFlags = MSG_NOSIGNAL | MSG_DONTWAIT;

msghdr MessageOf(std::span<const iovec> slices) noexcept {
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(slices.data());
    message.msg_iovlen = slices.size();
    return message;
}

} // namespace

struct BatchSender::Ring {
    io_uring ring{};
    std::vector<msghdr> headers;

    ~Ring() { io_uring_queue_exit(&ring); }
};

BatchSender::BatchSender(Way way) noexcept {
    if (way == Way::OneCallEach)
        return;
    auto ring = std::make_unique<Ring>();
    io_uring_params params{};
    // Completions are collected by the submitting call itself; nothing needs interrupting.
    params.flags = IORING_SETUP_COOP_TASKRUN;
    if (io_uring_queue_init_params(kRingEntries, &ring->ring, &params) != 0) {
        params = {};
        if (io_uring_queue_init_params(kRingEntries, &ring->ring, &params) != 0)
            return; // each send gets its own system call
    }
    ring->headers.resize(kRingEntries);
    ring_ = std::move(ring);
}

BatchSender::~BatchSender() = default;

ssize_t BatchSender::SendNow(int fd, std::span<const iovec> slices) noexcept {
    auto message = MessageOf(slices);
    for (;;) {
        const auto sent = ::sendmsg(fd, &message, static_cast<int>(kSendFlags));
        if (sent >= 0)
            return sent;
        if (errno != EINTR)
            return -errno;
    }
}

void BatchSender::SendAll(std::span<OutgoingMessage> messages) noexcept {
    while (!messages.empty()) {
        const auto round = messages.first(std::min<std::size_t>(messages.size(), kRingEntries));
        // A round of one gains nothing from the ring.
        if (ring_ && round.size() > 1) {
            SendThroughRing(round);
        } else {
            for (auto& message : round)
                message.result = SendNow(message.fd, message.slices);
        }
        messages = messages.subspan(round.size());
    }
}

void BatchSender::SendThroughRing(std::span<OutgoingMessage> messages) noexcept {
    auto& ring = ring_->ring;
    // The round fits the ring, which is empty between rounds: every message gets an entry.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        io_uring_sqe* entry = io_uring_get_sqe(&ring);
        ring_->headers[i] = MessageOf(messages[i].slices);
        io_uring_prep_sendmsg(entry, messages[i].fd, &ring_->headers[i], kSendFlags);
        io_uring_sqe_set_data64(entry, i);
        messages[i].result = -EINPROGRESS;
    }
    // Entries are taken in order; the kernel may take fewer than were queued in one call.
    std::size_t submitted = 0;
    int refusals = 0;
    while (submitted < messages.size()) {
        const int taken = io_uring_submit(&ring);
        if (taken > 0) {
            submitted += static_cast<std::size_t>(taken);
        } else if (taken != -EINTR && (taken == 0 || ++refusals > 3)) {
            break;
        }
    }
    // Sends that may not wait are complete when the call that took them returns; waiting here
    // only collects them.
    std::size_t collected = 0;
    while (collected < submitted) {
        io_uring_cqe* completion = nullptr;
        const int waited = io_uring_wait_cqe(&ring, &completion);
        if (waited == -EINTR)
            continue;
        if (waited != 0)
            break;
        const auto index = io_uring_cqe_get_data64(completion);
        if (index < messages.size())
            messages[index].result = completion->res;
        io_uring_cqe_seen(&ring, completion);
        ++collected;
    }
    if (collected < submitted)
        ring_.reset(); // a send whose outcome is unknown keeps its -EINPROGRESS: a failure
    if (submitted < messages.size()) {
        // The kernel would not take the whole round: the ring goes (so what it holds can never
        // be sent later), and the rest is sent the plain way, now and from here on.
        ring_.reset();
        for (std::size_t i = submitted; i < messages.size(); ++i)
            messages[i].result = SendNow(messages[i].fd, messages[i].slices);
    }
}

} // namespace platform::media
