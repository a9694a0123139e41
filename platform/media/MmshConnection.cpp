/*
 * Holds one player's socket, its received bytes and its outgoing queue. Received bytes collect in
 * inbox_ until the request parser's caller consumes them. Outgoing bytes are a deque of slices,
 * each a shared payload or up to 16 bytes copied in, with offset marking a partial send.
 * queuedBytes_ and sentBytes_ count every byte ever queued and sent, and packetEnds_ ties packet
 * ends to arrival times so LeftUntakenBefore can spot a lagging player. Each TakeSendResult must
 * answer the slices PendingSlices last filled, with the queue front unchanged in between.
 */
#include "MmshConnection.h"

#include "BatchSender.h"
#include "MmshChunk.h"

#include <algorithm>
#include <cerrno>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace platform::media {

MmshConnection::MmshConnection(files::FileDescriptor socket, std::string address) noexcept
    : socket_(std::move(socket)), address_(std::move(address)) {}

MmshConnection::ReceiveResult MmshConnection::ReceiveAvailable() {
    char buffer[4096];
    // Drains the socket until recv reports that it would block, that the peer closed, or that an
    // error occurred.
    for (;;) {
        const auto got = ::recv(socket_.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            // Past the request nothing a player sends matters; keep only what parsing needs.
            if (inbox_.size() <= kMaxMmshRequestBytes)
                inbox_.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0)
            return ReceiveResult::PeerClosed;
        if (errno == EINTR)
            continue;
        // EAGAIN means everything available has been read, so the connection stays Open.
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReceiveResult::Open : ReceiveResult::Failed;
    }
}

void MmshConnection::ConsumeReceived(std::size_t bytes) { inbox_.erase(0, bytes); }

void MmshConnection::EnterPhase(MmshPhase phase) noexcept {
    phase_ = phase;
    phaseSince_ = Clock::now();
}

void MmshConnection::Queue(SharedBytes bytes) {
    // A null or empty payload queues nothing and does not move queuedBytes_.
    if (bytes && !bytes->empty()) {
        queuedBytes_ += bytes->size();
        Slice slice;
        slice.shared = std::move(bytes);
        out_.push_back(std::move(slice));
    }
}

void MmshConnection::QueueOwn(const char* bytes, std::size_t size) {
    Slice slice;
    // The caller keeps `size` within kOwnCapacity (16); Queue(std::string) and QueueChunk both
    // ensure this.
    std::copy_n(bytes, size, slice.own.begin());
    slice.ownSize = size;
    queuedBytes_ += size;
    out_.push_back(std::move(slice));
}

// The recorded position is queuedBytes_ at the call, which is the count just past the packet's
// last byte.
void MmshConnection::MarkPacketEnd(Clock::time_point arrived) { packetEnds_.emplace_back(queuedBytes_, arrived); }

bool MmshConnection::LeftUntakenBefore(Clock::time_point cutoff) {
    // Packets are noted in the order they came: when the oldest not known to be taken came
    // after the cutoff, so did every other.
    if (packetEnds_.empty() || packetEnds_.front().second >= cutoff)
        return false;
    // The kernel keeps what it sent until the player acknowledges it; a player that stopped
    // reading stops acknowledging once its receive window is full.
    int unacknowledged = 0;
    if (::ioctl(socket_.get(), SIOCOUTQ, &unacknowledged) != 0 || unacknowledged < 0)
        unacknowledged = 0;
    // Bytes the player has acknowledged: 10'000 sent with 3'000 still in the kernel queue gives
    // 7'000. min keeps the value from going below zero, and a failed ioctl counts as nothing
    // unacknowledged.
    const auto taken = sentBytes_ - std::min<std::uint64_t>(sentBytes_, static_cast<std::uint64_t>(unacknowledged));
    while (!packetEnds_.empty() && packetEnds_.front().first <= taken)
        packetEnds_.pop_front();
    // True when the oldest packet not yet fully taken arrived before the cutoff.
    return !packetEnds_.empty() && packetEnds_.front().second < cutoff;
}

void MmshConnection::Queue(std::string bytes) {
    // Strings of up to 16 bytes are copied into the slice; longer ones are moved into shared
    // storage.
    if (bytes.size() <= Slice::kOwnCapacity) {
        if (!bytes.empty())
            QueueOwn(bytes.data(), bytes.size());
        return;
    }
    Queue(std::make_shared<const std::string>(std::move(bytes)));
}

void MmshConnection::QueueChunk(bool header, const SharedBytes& payload) {
    // Each chunk, header or data, takes the next sequence number; the unsigned 32-bit counter
    // wraps at 2^32. `payload` must not be null, because its size is read here.
    const auto prefix = MakeChunkPrefix(header ? MmshChunkType::Header : MmshChunkType::Data,
                                        sequence_++, payload->size());
    static_assert(std::tuple_size_v<MmshChunkPrefix> <= Slice::kOwnCapacity);
    QueueOwn(reinterpret_cast<const char*>(prefix.data()), prefix.size());
    Queue(payload);
}

std::size_t MmshConnection::PendingSlices(std::span<iovec> slices) const noexcept {
    std::size_t count = 0;
    // Fills at most slices.size() entries. Each entry starts at its slice's offset, so a half-sent
    // front resumes where it stopped.
    for (auto it = out_.begin(); it != out_.end() && count < slices.size(); ++it, ++count) {
        slices[count].iov_base = const_cast<char*>(it->Data() + it->offset);
        slices[count].iov_len = it->Size() - it->offset;
    }
    return count;
}

SendResult MmshConnection::TakeSendResult(ssize_t result) noexcept {
    if (result < 0)
        return result == -EAGAIN || result == -EWOULDBLOCK ? SendResult::Blocked : SendResult::Failed;
    sentBytes_ += static_cast<std::uint64_t>(result);
    auto left = static_cast<std::size_t>(result);
    // Walks the taken bytes over the queue front. A 20-byte result over a 12-byte prefix and a
    // 100-byte payload pops the prefix and sets the payload's offset to 8.
    while (left > 0) {
        auto& front = out_.front();
        const auto rest = front.Size() - front.offset;
        if (left < rest) {
            front.offset += left;
            return SendResult::Blocked; // the socket is full
        }
        left -= rest;
        out_.pop_front();
    }
    // More means everything offered was taken but slices remain, as happens when more than
    // kMaxSendSlices were queued.
    return out_.empty() ? SendResult::Done : SendResult::More;
}

SendResult MmshConnection::SendPending() {
    for (;;) {
        iovec slices[kMaxSendSlices];
        const auto count = PendingSlices(slices);
        if (count == 0)
            return SendResult::Done;
        const auto result = TakeSendResult(BatchSender::SendNow(socket_.get(), std::span(slices, count)));
        // Keeps sending kMaxSendSlices at a time while each send takes everything offered,
        // stopping at Done, Blocked or Failed.
        if (result != SendResult::More)
            return result;
    }
}

} // namespace platform::media
