#include "MmshServer.h"

#include "AsfPacket.h"
#include "MmshChunk.h"
#include "UnansweredCap.h"
#include "net/ClientAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace platform::media {
namespace {

using Clock = MmshConnection::Clock;
using namespace std::chrono_literals;

constexpr auto kServerLine = "Server: Halvik\r\n";

// The kernel doubles this for its bookkeeping: about 256 KB queued per player at most, a few
// seconds of the fastest profile, instead of the megabytes a player that stopped reading would
// otherwise hold.
constexpr int kSendBufferBytes = 128 * 1024;

// How often a player's lag is measured (one ioctl each time).
constexpr auto kLagCheckInterval = 250ms;

// How long accepting waits when the process is out of file descriptors and no connection can
// be taken from the kernel's queue.
constexpr auto kAcceptPause = 100ms;

// Headers are padded to a multiple of this, so that the next one is no longer than the first
// one a player got (writer headers are well under it).
constexpr std::size_t kHeaderBlock = 4096;

// How often connections awaiting an answer are checked against the caps, besides at accept.
constexpr auto kTrimInterval = 250ms;

// Unanswered connections allowed in all however few descriptors the process may open.
constexpr std::size_t kLeastUnanswered = 64;

// Used when a header gives no preroll: what the writer's muxer asks for by default.
constexpr std::chrono::milliseconds kDefaultPreroll{5000};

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

// A connection that holds no client place and has had no answer: one that has not sent its
// request yet, or a describe waiting for the stream's first header.
bool AwaitsAnswer(const MmshConnection& connection) noexcept {
    return connection.Phase() == MmshPhase::ReadingRequest ||
           (connection.Phase() == MmshPhase::WaitingForHeader && connection.kind == MmshRequestKind::Describe);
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
    const auto openFiles = RaiseOpenFileLimit();
    if (options_.maxUnanswered == 0)
        options_.maxUnanswered = std::max<std::size_t>(kLeastUnanswered, openFiles / 4);
    listener_ = ListenTcp(options_.bindAddress, options_.port);
    wake_ = MakeWakeEvent();
    reserve_ = OpenReserveDescriptor();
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
        if (connection->Phase() != MmshPhase::ReadingRequest)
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
        const auto now = Clock::now();
        const bool accepting = now >= acceptPausedUntil_;
        watched.clear();
        watched.push_back({wake_.get(), POLLIN, 0});
        watched.push_back({accepting ? listener_.get() : -1, POLLIN, 0});
        bool anyAwaiting = false;
        for (const auto& connection : connections_) {
            anyAwaiting = anyAwaiting || AwaitsAnswer(*connection);
            short wanted = 0;
            if (!connection->peerDone)
                wanted |= connection->Phase() == MmshPhase::ReadingRequest ? POLLIN : POLLRDHUP;
            if (connection->HasPendingOutput())
                wanted |= POLLOUT;
            watched.push_back({connection->Fd(), wanted, 0});
        }
        int timeoutMs = connections_.empty() ? -1 : anyAwaiting ? static_cast<int>(kTrimInterval.count()) : 1000;
        if (!accepting) {
            const auto pause = std::chrono::ceil<std::chrono::milliseconds>(acceptPausedUntil_ - now).count();
            timeoutMs = timeoutMs < 0 ? static_cast<int>(pause) : std::min(timeoutMs, static_cast<int>(pause));
        }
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
        // Connections that have waited past the grace are held to their address's cap.
        if (Clock::now() - lastTrim_ >= kTrimInterval)
            TrimUnanswered();
    }
}

bool MmshServer::Service(MmshConnection& connection, short revents) {
    if (revents & (POLLERR | POLLNVAL))
        return false;
    const auto now = Clock::now();
    if (connection.Phase() == MmshPhase::ReadingRequest) {
        if (revents & (POLLIN | POLLHUP)) {
            const auto received = connection.ReceiveAvailable();
            if (received == MmshConnection::ReceiveResult::Failed)
                return false;
            connection.peerDone = received == MmshConnection::ReceiveResult::PeerClosed;
        }
        ServeRequest(connection);
        if (connection.Phase() == MmshPhase::ReadingRequest && connection.peerDone)
            return false;
    } else if (revents & (POLLHUP | POLLRDHUP)) {
        // A player does not stop sending while it plays: it has left.
        if (connection.Phase() == MmshPhase::Streaming || (revents & POLLHUP))
            return false;
        connection.peerDone = true;
    }
    if (connection.Phase() == MmshPhase::Streaming && TooFarBehind(connection, now))
        return false;
    Flush(connection);
    if (connection.broken)
        return false;
    if (connection.Phase() == MmshPhase::Closing && !connection.HasPendingOutput()) {
        if (!connection.keepAlive || connection.peerDone)
            return false;
        // The answer is out and the player may ask again on the same connection.
        connection.keepAlive = false;
        connection.EnterPhase(MmshPhase::ReadingRequest);
        ServeRequest(connection);
    }
    return !TimedOut(connection, now);
}

bool MmshServer::TimedOut(const MmshConnection& connection, Clock::time_point now) const noexcept {
    switch (connection.Phase()) {
    case MmshPhase::Streaming:
        return false;
    case MmshPhase::WaitingForHeader:
        // A player waits for the stream to begin for as long as it takes; a describe holds
        // no client place, so it does not wait for ever.
        if (connection.kind == MmshRequestKind::Play || connection.kind == MmshRequestKind::PlainAsf)
            return false;
        break;
    case MmshPhase::ReadingRequest:
    case MmshPhase::Closing:
        break;
    }
    return now - connection.PhaseSince() > options_.requestTimeout;
}

bool MmshServer::TooFarBehind(MmshConnection& connection, Clock::time_point now) {
    if (connection.nextPacket < logStart_)
        return true; // its next packet is no longer kept
    if (now - connection.lagCheckedAt < kLagCheckInterval)
        return false;
    connection.lagCheckedAt = now;
    const auto oldest = connection.OldestUntaken();
    return oldest && now - *oldest > options_.maxLag;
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
            ApplyPacket({std::move(event.bytes), event.keyFrame, Clock::now()});
            break;
        case Event::Kind::End:
            ApplyEnd();
            break;
        }
    }
}

void MmshServer::ApplyHeader(SharedBytes header) {
    const bool change = header_ != nullptr;
    SharedBytes boundary;
    if (change) {
        auto packet = StreamBoundaryPacket(*header_, timeline_.LastSendTime().value_or(0));
        if (!packet.empty())
            boundary = std::make_shared<const std::string>(std::move(packet));
        timeline_.StartNewStream();
    }
    header_ = std::make_shared<const std::string>(HeaderForPlayers(*header, kHeaderBlock));
    preroll_ = FindPreroll(*header_).value_or(kDefaultPreroll);
    videoStream_ = FindVideoStream(*header_);
    ended_ = false;
    for (auto& connection : connections_) {
        if (change && connection->Phase() == MmshPhase::Streaming) {
            FillFromLog(*connection); // what the old stream still owes this player
            if (connection->kind == MmshRequestKind::Play) {
                if (boundary)
                    connection->QueueChunk(false, boundary);
                connection->Queue(MakeControlChunk(MmshChunkType::StreamChange));
                connection->QueueChunk(true, header_);
            } else {
                connection->EnterPhase(MmshPhase::Closing); // bare ASF cannot change its header
            }
        }
    }
    // The new stream starts with the next packet; the old packets are no use to anyone.
    logStart_ += log_.size();
    log_.clear();
    for (auto& connection : connections_) {
        if (connection->Phase() == MmshPhase::Streaming) {
            connection->nextPacket = logStart_;
            connection->waitForKey = true;
        } else if (connection->Phase() == MmshPhase::WaitingForHeader) {
            StartStreaming(*connection);
        }
    }
}

void MmshServer::ApplyPacket(LoggedPacket packet) {
    if (!header_ || ended_)
        return;
    const auto now = packet.arrived;
    packet.bytes = timeline_.Continue(std::move(packet.bytes), now);
    log_.push_back(std::move(packet));
    // Kept as long as a player may lag; a player whose next packet goes is dropped.
    while (!log_.empty() && now - log_.front().arrived > options_.maxLag) {
        log_.pop_front();
        ++logStart_;
    }
}

void MmshServer::ApplyEnd() {
    ended_ = true;
    for (auto& connection : connections_) {
        if (connection->Phase() == MmshPhase::Streaming) {
            FillFromLog(*connection);
            if (connection->kind == MmshRequestKind::Play)
                connection->Queue(MakeControlChunk(MmshChunkType::End));
        }
        if (connection->Phase() != MmshPhase::ReadingRequest) {
            connection->keepAlive = false;
            connection->EnterPhase(MmshPhase::Closing);
        }
    }
}

void MmshServer::Accept() {
    while (AcceptOne()) {
    }
}

bool MmshServer::AcceptOne() {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    files::FileDescriptor socket(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &size,
                                           SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.valid()) {
        switch (errno) {
        case EINTR:
        case ECONNABORTED:
            return true;
        case EMFILE:
        case ENFILE:
            // Out of descriptors (said before the queue is looked at): a waiting connection is
            // taken with the one held back and closed, so that it does not wake the loop again
            // and again.
            if (reserve_.valid()) {
                reserve_.Close();
                files::FileDescriptor waiting(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
                const bool shed = waiting.valid();
                waiting.Close();
                reserve_ = OpenReserveDescriptor();
                if (reserve_.valid())
                    return shed; // on while connections wait
            }
            acceptPausedUntil_ = Clock::now() + kAcceptPause;
            return false;
        case ENOBUFS:
        case ENOMEM:
            acceptPausedUntil_ = Clock::now() + kAcceptPause;
            return false;
        default:
            return false; // nothing more waiting
        }
    }
    auto address = PeerAddress(peer);
    if (access_ && !access_(address))
        return true; // refused: closed at once
    const int on = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
    connections_.push_back(std::make_unique<MmshConnection>(std::move(socket), std::move(address)));
    // A player sends its request as soon as it is connected: reading it now takes it out of
    // the unanswered connections before a burst of idle ones can push it out.
    if (!Service(*connections_.back(), POLLIN))
        Close(connections_.size() - 1);
    TrimUnanswered();
    return true;
}

void MmshServer::TrimUnanswered() {
    const auto now = Clock::now();
    lastTrim_ = now;
    std::vector<std::size_t> positions;
    std::vector<UnansweredConnection> waiting;
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        if (!AwaitsAnswer(*connections_[i]))
            continue;
        positions.push_back(i);
        waiting.push_back({connections_[i]->Address(), connections_[i]->PhaseSince()});
    }
    const UnansweredLimits limits{options_.maxUnansweredPerAddress, options_.maxUnanswered,
                                  options_.requestGrace};
    std::vector<std::size_t> closing;
    for (const auto victim : ConnectionsOverCaps(waiting, limits, now)) {
        // Its request may be waiting in the socket by now: then it is a player, not idle.
        auto& connection = *connections_[positions[victim]];
        if (!Service(connection, POLLIN) || AwaitsAnswer(connection))
            closing.push_back(positions[victim]);
    }
    std::sort(closing.begin(), closing.end());
    for (auto i = closing.size(); i-- > 0;)
        Close(closing[i]);
}

void MmshServer::ServeRequest(MmshConnection& connection) {
    const auto parsed = ParseMmshRequest(connection.Received());
    if (parsed.state == MmshParseState::Incomplete)
        return;
    if (parsed.state == MmshParseState::NotHttp) {
        connection.EnterPhase(MmshPhase::Closing); // another protocol: the player falls back
        return;
    }
    connection.ConsumeReceived(parsed.request.headerBytes);
    connection.kind = parsed.request.kind;
    switch (connection.kind) {
    case MmshRequestKind::Post:
        connection.Queue(ResponseHead("204 No Content", {}, false) + "Content-Length: 0\r\n\r\n");
        connection.EnterPhase(MmshPhase::Closing);
        return;
    case MmshRequestKind::Other:
        connection.Queue(ResponseHead("405 Method Not Allowed", {}, false) + "Content-Length: 0\r\n\r\n");
        connection.EnterPhase(MmshPhase::Closing);
        return;
    case MmshRequestKind::Play:
    case MmshRequestKind::PlainAsf:
        if (counted_ >= static_cast<int>(options_.maxUsers) || ended_) {
            connection.Queue(ResponseHead("503 Service Unavailable", {}, false) +
                             "Content-Length: 0\r\n\r\n");
            connection.EnterPhase(MmshPhase::Closing);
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
    connection.EnterPhase(MmshPhase::WaitingForHeader);
    if (header_)
        StartStreaming(connection);
}

void MmshServer::StartStreaming(MmshConnection& connection) {
    switch (connection.kind) {
    case MmshRequestKind::Describe: {
        // With its length given and the connection kept, a player reads the header and stops;
        // a closed connection instead ends its read of header chunks with an error.
        const auto body = 12 + header_->size();
        connection.Queue(ResponseHead("200 OK", "application/vnd.ms.wms-hdr.asfv1", true) +
                         "Content-Length: " + std::to_string(body) + "\r\nConnection: Keep-Alive\r\n\r\n");
        connection.QueueChunk(true, header_);
        connection.keepAlive = true;
        connection.EnterPhase(MmshPhase::Closing);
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
    JoinStream(connection);
    connection.EnterPhase(MmshPhase::Streaming);
}

void MmshServer::JoinStream(MmshConnection& connection) {
    // The latest packet where decoding can start, if the burst up to live fits in what the
    // player buffers anyway; else the next such packet to come.
    connection.nextPacket = logStart_ + log_.size();
    connection.waitForKey = true;
    if (log_.empty())
        return;
    const auto newest = log_.back().arrived;
    for (std::size_t i = log_.size(); i-- > 0;) {
        if (newest - log_[i].arrived > preroll_)
            return;
        if (log_[i].keyFrame) {
            connection.nextPacket = logStart_ + i; // taken as the key packet it waits for
            return;
        }
    }
}

void MmshServer::FillFromLog(MmshConnection& connection) {
    const auto end = logStart_ + log_.size();
    while (connection.nextPacket < end && connection.nextPacket >= logStart_) {
        const auto& packet = log_[connection.nextPacket - logStart_];
        ++connection.nextPacket;
        auto bytes = packet.bytes;
        if (connection.waitForKey) {
            if (!packet.keyFrame)
                continue;
            connection.waitForKey = false;
            // The player's first packet: what it holds of the frames before the key frame
            // would only reach the decoder without what it depends on.
            if (videoStream_)
                bytes = std::make_shared<const std::string>(StartAtKeyFrame(*bytes, *videoStream_));
        }
        if (connection.kind == MmshRequestKind::Play)
            connection.QueueChunk(false, bytes);
        else
            connection.Queue(bytes);
        connection.MarkPacketEnd(packet.arrived);
    }
}

void MmshServer::Flush(MmshConnection& connection) {
    // Packets are taken from the log only once the socket took the previous ones, so a slow
    // player's lag shows as its place in the log, not as a growing queue of its own.
    for (;;) {
        if (connection.Phase() == MmshPhase::Streaming && !connection.HasPendingOutput())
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
