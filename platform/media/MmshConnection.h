#pragma once
// One player's connection to a stream: the request it is sending, and the bytes queued for it.
// Payloads are shared between all players; only the few bytes in front of each packet (which
// carry the connection's own sequence number) are made per player.

#include "MmshRequest.h"
#include "MmshSocket.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace platform::media {

using SharedBytes = std::shared_ptr<const std::string>;

enum class MmshPhase {
    ReadingRequest,  // waiting for the request to be complete
    WaitingForHeader, // a describe or play request before the writer made its first header
    Streaming,       // sending the stream as it comes
    Closing,         // sending what is queued, then closing
};

enum class SendResult { Done, Blocked, Failed };

class MmshConnection {
public:
    MmshConnection(files::FileDescriptor socket, std::string address) noexcept;

    int Fd() const noexcept { return socket_.get(); }
    const std::string& Address() const noexcept { return address_; }

    enum class ReceiveResult { Open, PeerClosed, Failed };
    // Reads what the peer sent so far.
    ReceiveResult ReceiveAvailable();
    const std::string& Received() const noexcept { return inbox_; }

    void Queue(SharedBytes bytes);
    void Queue(std::string bytes);
    // Queues one $H or $D chunk with the connection's next sequence number.
    void QueueChunk(bool header, const SharedBytes& payload);
    bool HasPendingOutput() const noexcept { return !out_.empty(); }
    std::size_t PendingSlices() const noexcept { return out_.size(); }

    // Writes as much of the queue as the socket takes.
    SendResult SendPending();

    MmshPhase phase = MmshPhase::ReadingRequest;
    MmshRequestKind kind = MmshRequestKind::Other;
    bool counted = false;          // holds one of the stream's client places
    bool peerDone = false;         // the peer will send nothing more
    bool broken = false;           // sending failed: nothing more can reach the peer
    std::uint64_t nextPacket = 0;  // the next packet of the stream's log to queue
    std::chrono::steady_clock::time_point acceptedAt = std::chrono::steady_clock::now();

private:
    struct Slice {
        SharedBytes bytes;
        std::size_t offset = 0;
    };

    files::FileDescriptor socket_;
    std::string address_;
    std::string inbox_;
    std::deque<Slice> out_;
    std::uint32_t sequence_ = 0;
};

} // namespace platform::media
