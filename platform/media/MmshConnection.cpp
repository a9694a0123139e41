#include "MmshConnection.h"

#include "MmshChunk.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/uio.h>

namespace platform::media {

MmshConnection::MmshConnection(files::FileDescriptor socket, std::string address) noexcept
    : socket_(std::move(socket)), address_(std::move(address)) {}

MmshConnection::ReceiveResult MmshConnection::ReceiveAvailable() {
    char buffer[4096];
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
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReceiveResult::Open : ReceiveResult::Failed;
    }
}

void MmshConnection::Queue(SharedBytes bytes) {
    if (bytes && !bytes->empty())
        out_.push_back({std::move(bytes), 0});
}

void MmshConnection::Queue(std::string bytes) {
    Queue(std::make_shared<const std::string>(std::move(bytes)));
}

void MmshConnection::QueueChunk(bool header, const SharedBytes& payload) {
    const auto prefix = MakeChunkPrefix(header ? MmshChunkType::Header : MmshChunkType::Data,
                                        sequence_++, payload->size());
    Queue(std::string(reinterpret_cast<const char*>(prefix.data()), prefix.size()));
    out_.push_back({payload, 0});
}

SendResult MmshConnection::SendPending() {
    constexpr std::size_t kMaxSlices = 64;
    while (!out_.empty()) {
        iovec slices[kMaxSlices];
        std::size_t count = 0;
        for (auto it = out_.begin(); it != out_.end() && count < kMaxSlices; ++it, ++count) {
            slices[count].iov_base = const_cast<char*>(it->bytes->data() + it->offset);
            slices[count].iov_len = it->bytes->size() - it->offset;
        }
        msghdr message{};
        message.msg_iov = slices;
        message.msg_iovlen = count;
        auto sent = ::sendmsg(socket_.get(), &message, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? SendResult::Blocked : SendResult::Failed;
        }
        auto left = static_cast<std::size_t>(sent);
        while (left > 0) {
            auto& front = out_.front();
            const auto rest = front.bytes->size() - front.offset;
            if (left < rest) {
                front.offset += left;
                return SendResult::Blocked;
            }
            left -= rest;
            out_.pop_front();
        }
    }
    return SendResult::Done;
}

} // namespace platform::media
