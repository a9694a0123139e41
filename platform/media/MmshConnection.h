#pragma once
// One player's connection to a stream: the request it is sending, and the bytes queued for it.
// Payloads are shared between all players; only the few bytes in front of each packet (which
// carry the connection's own sequence number) are made per player, and those are held in the
// queue itself rather than allocated.

#include "MmshRequest.h"
#include "MmshSocket.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <sys/uio.h>
#include <string>
#include <utility>

namespace platform::media {

using SharedBytes = std::shared_ptr<const std::string>;

enum class MmshPhase {
    ReadingRequest,  // waiting for the request to be complete
    WaitingForHeader, // a describe or play request before the writer made its first header
    Streaming,       // sending the stream as it comes
    Closing,         // sending what is queued, then closing (or reading the next request)
};

// Done: nothing is left queued. More: the socket took all it was offered, and more is queued
// than one send offers. Blocked: the socket is full. Failed: nothing more can reach the peer.
enum class SendResult { Done, More, Blocked, Failed };

class MmshConnection {
public:
    using Clock = std::chrono::steady_clock;

    MmshConnection(files::FileDescriptor socket, std::string address) noexcept;

    int Fd() const noexcept { return socket_.get(); }
    // Lets the socket go now; the object may still be named by events in hand.
    void CloseSocket() noexcept { socket_.Close(); }
    const std::string& Address() const noexcept { return address_; }

    enum class ReceiveResult { Open, PeerClosed, Failed };
    // Reads what the peer sent so far.
    ReceiveResult ReceiveAvailable();
    const std::string& Received() const noexcept { return inbox_; }
    // Forgets the first `bytes` received: a request that has been answered.
    void ConsumeReceived(std::size_t bytes);

    MmshPhase Phase() const noexcept { return phase_; }
    Clock::time_point PhaseSince() const noexcept { return phaseSince_; }
    void EnterPhase(MmshPhase phase) noexcept;

    void Queue(SharedBytes bytes);
    void Queue(std::string bytes);
    // Queues one $H or $D chunk with the connection's next sequence number.
    void QueueChunk(bool header, const SharedBytes& payload);
    bool HasPendingOutput() const noexcept { return !out_.empty(); }
    // Notes that what is queued so far ends with a packet that reached the server at `arrived`.
    void MarkPacketEnd(Clock::time_point arrived);
    // Whether a packet that reached the server before `cutoff` is still not taken by the
    // player (queued here, or unacknowledged in the socket). Asks the socket only when such a
    // packet may be left: a player that keeps up costs no system call.
    bool LeftUntakenBefore(Clock::time_point cutoff);

    // Writes as much of the queue as the socket takes (never More).
    SendResult SendPending();
    // A send of the queue made elsewhere (with others, in one round): fills `slices` with the
    // front of the queue and returns how many it used; then the send's result (bytes taken or
    // -errno) is handed back.
    static constexpr std::size_t kMaxSendSlices = 64;
    std::size_t PendingSlices(std::span<iovec> slices) const noexcept;
    SendResult TakeSendResult(ssize_t result) noexcept;

    MmshRequestKind kind = MmshRequestKind::Other;
    bool counted = false;          // holds one of the stream's client places
    bool peerDone = false;         // the peer will send nothing more
    bool broken = false;           // sending failed: nothing more can reach the peer
    bool keepAlive = false;        // after Closing has sent its answer, read the next request
    bool waitForKey = false;       // skip packets until one where decoding can start
    std::uint64_t nextPacket = 0;  // the next packet of the stream's log to queue
    Clock::time_point lagCheckedAt{};
    // Kept by the server's loop: what the loop watches the socket for, and whether the
    // connection is closed (it is let go once the loop is done with the events in hand).
    std::uint32_t watched = 0;
    bool closed = false;

private:
    // Shared bytes, or a few bytes of this connection's own (a chunk prefix, a control chunk).
    struct Slice {
        static constexpr std::size_t kOwnCapacity = 16;
        SharedBytes shared;
        std::array<char, kOwnCapacity> own{};
        std::size_t ownSize = 0;
        std::size_t offset = 0;

        const char* Data() const noexcept { return shared ? shared->data() : own.data(); }
        std::size_t Size() const noexcept { return shared ? shared->size() : ownSize; }
    };

    void QueueOwn(const char* bytes, std::size_t size);

    files::FileDescriptor socket_;
    std::string address_;
    std::string inbox_;
    MmshPhase phase_ = MmshPhase::ReadingRequest;
    Clock::time_point phaseSince_ = Clock::now();
    std::deque<Slice> out_;
    std::uint32_t sequence_ = 0;
    std::uint64_t queuedBytes_ = 0; // everything ever queued
    std::uint64_t sentBytes_ = 0;   // everything the socket took
    // Where in the queued bytes each packet not yet taken by the player ends, and when it came.
    std::deque<std::pair<std::uint64_t, Clock::time_point>> packetEnds_;
};

} // namespace platform::media
