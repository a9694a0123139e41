#include "MmshServer.h"

#include "MmshChunk.h"
#include "net/ClientAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform::media {
namespace {

constexpr auto kServerLine = "Server: Halvik\r\n";

std::string ResponseHead(std::string_view status, std::string_view contentType, bool broadcast) {
    std::string head = "HTTP/1.0 ";
    head += status;
    head += "\r\n";
    head += kServerLine;
    if (!contentType.empty()) {
        head += "Content-Type: ";
        head += contentType;
        head += "\r\n";
    }
    head += "Cache-Control: no-cache\r\nPragma: no-cache\r\n";
    // Players show a live stream without a seek bar and keep reading past the header's length.
    if (broadcast)
        head += "Pragma: features=\"broadcast\"\r\n";
    return head;
}

std::string PeerAddress(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return platform::net::ToDottedIPv4(text);
}

} // namespace

MmshServer::MmshServer(MmshServerOptions options, AccessCheck access, ClientObserver observer)
    : options_(std::move(options)), access_(std::move(access)), observer_(std::move(observer)) {
    if (options_.port == 0 || options_.maxUsers == 0)
        return;
    listener_ = ListenTcp(options_.bindAddress, options_.port);
    wake_ = MakeWakeEvent();
    listening_ = true;
    loop_ = std::thread([this] { Loop(); });
}

MmshServer::~MmshServer() {
    if (!loop_.joinable())
        return;
    stop_ = true;
    SignalWakeEvent(wake_.get());
    loop_.join();
    // What was handed in last (the end of the stream, as a rule) still goes out where the
    // sockets take it at once.
    TakeEvents();
    for (auto& connection : connections_)
        if (connection->phase != MmshPhase::ReadingRequest)
            Flush(*connection);
    while (!connections_.empty())
        Close(connections_.size() - 1);
}

void MmshServer::SetHeader(std::string header) {
    Post({Event::Kind::Header, std::make_shared<const std::string>(std::move(header))});
}

void MmshServer::PushPacket(std::string packet, bool keyFrame) {
    Post({Event::Kind::Packet, std::make_shared<const std::string>(std::move(packet)), keyFrame});
}

void MmshServer::EndStream() { Post({Event::Kind::End, nullptr}); }

void MmshServer::Post(Event event) {
    if (!listening_)
        return;
    {
        std::lock_guard lock(eventsMutex_);
        events_.push_back(std::move(event));
    }
    SignalWakeEvent(wake_.get());
}

void MmshServer::Loop() {
    std::vector<pollfd> watched;
    while (!stop_) {
        watched.clear();
        watched.push_back({wake_.get(), POLLIN, 0});
        watched.push_back({listener_.get(), POLLIN, 0});
        for (const auto& connection : connections_) {
            short wanted = 0;
            if (!connection->peerDone)
                wanted |= connection->phase == MmshPhase::ReadingRequest ? POLLIN : POLLRDHUP;
            if (connection->HasPendingOutput())
                wanted |= POLLOUT;
            watched.push_back({connection->Fd(), wanted, 0});
        }
        const int timeoutMs = connections_.empty() ? -1 : 1000;
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0) {
            DrainWakeEvent(wake_.get());
            TakeEvents();
        }
        // Visited from the back so that closing one leaves the others' places in `watched`;
        // connections accepted below are not in `watched` yet.
        for (std::size_t i = watched.size() - 2; i-- > 0;) {
            if (!Service(*connections_[i], watched[i + 2].revents))
                Close(i);
        }
        if (watched[1].revents & POLLIN)
            Accept();
    }
}

bool MmshServer::Service(MmshConnection& connection, short revents) {
    if (revents & (POLLERR | POLLNVAL))
        return false;
    if (connection.phase == MmshPhase::ReadingRequest) {
        if (revents & (POLLIN | POLLHUP)) {
            const auto received = connection.ReceiveAvailable();
            if (received == MmshConnection::ReceiveResult::Failed)
                return false;
            connection.peerDone = received == MmshConnection::ReceiveResult::PeerClosed;
        }
        ServeRequest(connection);
        if (connection.phase == MmshPhase::ReadingRequest &&
            (connection.peerDone ||
             std::chrono::steady_clock::now() - connection.acceptedAt > options_.requestTimeout))
            return false;
    } else if (revents & (POLLHUP | POLLRDHUP)) {
        // A player does not stop sending while it plays: it has left.
        if (connection.phase == MmshPhase::Streaming || (revents & POLLHUP))
            return false;
        connection.peerDone = true;
    }
    if (connection.phase == MmshPhase::Streaming && connection.nextPacket < logStart_)
        return false; // fell behind the packets kept: too slow for the stream
    Flush(connection);
    if (connection.broken)
        return false;
    return !(connection.phase == MmshPhase::Closing && !connection.HasPendingOutput());
}

void MmshServer::TakeEvents() {
    std::vector<Event> taken;
    {
        std::lock_guard lock(eventsMutex_);
        taken.swap(events_);
    }
    for (auto& event : taken) {
        switch (event.kind) {
        case Event::Kind::Header:
            ApplyHeader(std::move(event.bytes));
            break;
        case Event::Kind::Packet:
            ApplyPacket({std::move(event.bytes), event.keyFrame});
            break;
        case Event::Kind::End:
            ApplyEnd();
            break;
        }
    }
}

void MmshServer::ApplyHeader(SharedBytes header) {
    const bool change = header_ != nullptr;
    header_ = std::move(header);
    ended_ = false;
    for (auto& connection : connections_) {
        if (change && connection->phase == MmshPhase::Streaming) {
            FillFromLog(*connection); // what the old stream still owes this player
            if (connection->kind == MmshRequestKind::Play) {
                connection->Queue(MakeControlChunk(MmshChunkType::StreamChange));
                connection->QueueChunk(true, header_);
            } else {
                connection->phase = MmshPhase::Closing; // bare ASF cannot change its header
            }
        }
    }
    // The new stream starts with the next packet; the old packets are no use to anyone.
    logStart_ += log_.size();
    log_.clear();
    haveKey_ = false;
    for (auto& connection : connections_) {
        if (connection->phase == MmshPhase::Streaming)
            connection->nextPacket = logStart_;
        else if (connection->phase == MmshPhase::WaitingForHeader)
            StartStreaming(*connection);
    }
}

void MmshServer::ApplyPacket(LoggedPacket packet) {
    if (!header_ || ended_)
        return;
    const auto index = logStart_ + log_.size();
    if (packet.keyFrame) {
        lastKey_ = index;
        haveKey_ = true;
    }
    log_.push_back(std::move(packet));
    while (log_.size() > options_.backlogPackets) {
        log_.pop_front();
        ++logStart_;
    }
}

void MmshServer::ApplyEnd() {
    ended_ = true;
    for (auto& connection : connections_) {
        if (connection->phase == MmshPhase::Streaming) {
            FillFromLog(*connection);
            if (connection->kind == MmshRequestKind::Play)
                connection->Queue(MakeControlChunk(MmshChunkType::End));
        }
        if (connection->phase != MmshPhase::ReadingRequest)
            connection->phase = MmshPhase::Closing;
    }
}

void MmshServer::Accept() {
    for (;;) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        files::FileDescriptor socket(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &size,
                                  SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.valid())
            return;
        auto address = PeerAddress(peer);
        if (access_ && !access_(address))
            continue; // refused: closed at once
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connections_.push_back(std::make_unique<MmshConnection>(std::move(socket), std::move(address)));
    }
}

void MmshServer::ServeRequest(MmshConnection& connection) {
    const auto parsed = ParseMmshRequest(connection.Received());
    if (parsed.state == MmshParseState::Incomplete)
        return;
    if (parsed.state == MmshParseState::NotHttp) {
        connection.phase = MmshPhase::Closing; // another protocol: the player falls back
        return;
    }
    connection.kind = parsed.request.kind;
    switch (connection.kind) {
    case MmshRequestKind::Post:
        connection.Queue(ResponseHead("204 No Content", {}, false) + "Content-Length: 0\r\n\r\n");
        connection.phase = MmshPhase::Closing;
        return;
    case MmshRequestKind::Other:
        connection.Queue(ResponseHead("405 Method Not Allowed", {}, false) + "Content-Length: 0\r\n\r\n");
        connection.phase = MmshPhase::Closing;
        return;
    case MmshRequestKind::Play:
    case MmshRequestKind::PlainAsf:
        if (counted_ >= static_cast<int>(options_.maxUsers) || ended_) {
            connection.Queue(ResponseHead("503 Service Unavailable", {}, false) +
                             "Content-Length: 0\r\n\r\n");
            connection.phase = MmshPhase::Closing;
            return;
        }
        connection.counted = true;
        clientCount_ = ++counted_;
        if (observer_)
            observer_(MmshClientEvent::Connected, connection.Address());
        break;
    case MmshRequestKind::Describe:
        break;
    }
    connection.phase = MmshPhase::WaitingForHeader;
    if (header_)
        StartStreaming(connection);
}

void MmshServer::StartStreaming(MmshConnection& connection) {
    switch (connection.kind) {
    case MmshRequestKind::Describe: {
        const auto body = 12 + header_->size();
        connection.Queue(ResponseHead("200 OK", "application/vnd.ms.wms-hdr.asfv1", true) +
                         "Content-Length: " + std::to_string(body) + "\r\nConnection: close\r\n\r\n");
        connection.QueueChunk(true, header_);
        connection.phase = MmshPhase::Closing;
        return;
    }
    case MmshRequestKind::Play:
        connection.Queue(ResponseHead("200 OK", "application/x-mms-framed", true) +
                         "Connection: close\r\n\r\n");
        connection.QueueChunk(true, header_);
        break;
    default:
        connection.Queue(ResponseHead("200 OK", "video/x-ms-asf", false) + "Connection: close\r\n\r\n");
        connection.Queue(header_);
        break;
    }
    connection.nextPacket = StartPacket();
    connection.phase = MmshPhase::Streaming;
}

std::uint64_t MmshServer::StartPacket() const noexcept {
    if (haveKey_ && lastKey_ >= logStart_)
        return lastKey_;
    return logStart_ + log_.size();
}

void MmshServer::FillFromLog(MmshConnection& connection) {
    const auto end = logStart_ + log_.size();
    while (connection.nextPacket < end && connection.nextPacket >= logStart_) {
        const auto& packet = log_[connection.nextPacket - logStart_];
        if (connection.kind == MmshRequestKind::Play)
            connection.QueueChunk(false, packet.bytes);
        else
            connection.Queue(packet.bytes);
        ++connection.nextPacket;
    }
}

void MmshServer::Flush(MmshConnection& connection) {
    // Packets are taken from the log only once the socket took the previous ones, so a slow
    // player's lag shows as its place in the log, not as a growing queue of its own.
    for (;;) {
        if (connection.phase == MmshPhase::Streaming && !connection.HasPendingOutput())
            FillFromLog(connection);
        if (!connection.HasPendingOutput())
            return;
        const auto result = connection.SendPending();
        if (result == SendResult::Failed) {
            connection.broken = true;
            return;
        }
        if (result == SendResult::Blocked)
            return;
    }
}

void MmshServer::Close(std::size_t index) {
    auto connection = std::move(connections_[index]);
    connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
    if (connection->counted) {
        clientCount_ = --counted_;
        if (observer_)
            observer_(MmshClientEvent::Disconnected, connection->Address());
    }
}

} // namespace platform::media
