#include "MmshServer.h"

#include "AsfPacket.h"
#include "MmshChunk.h"
#include "net/ClientAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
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

// Slices of a player's queue one round offers: a few packets with their chunk prefixes. A
// longer queue (a player catching up) goes on with the player's own sends.
constexpr std::size_t kRoundSlices = 8;

// How often a player's lag is measured (one ioctl each time, when a packet it may not have
// taken is old enough to matter).
constexpr auto kLagCheckInterval = 250ms;

// How often every connection is checked for time-outs and lag without an event of its own,
// while no connection awaits an answer (then it is kTrimInterval).
constexpr auto kSweepInterval = 1000ms;

// How long accepting waits when the process is out of file descriptors and no connection can
// be taken from the kernel's queue.
constexpr auto kAcceptPause = 100ms;

// Headers are padded to a multiple of this, so that the next one is no longer than the first
// one a player got (writer headers are well under it).
constexpr std::size_t kHeaderBlock = 4096;

// How often connections awaiting an answer are checked against the caps, besides at accept.
constexpr auto kTrimInterval = 250ms;

// Unanswered connections allowed in all however small the client limit.
constexpr std::size_t kLeastUnanswered = 64;

// Connections taken from the kernel's queue in one turn of the loop. A port flooded with
// connections must not keep the loop from its players: the queue is emptied over several
// turns, with the sends due in between.
constexpr int kAcceptsPerTurn = 32;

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

// What a player gets when the stream cannot take it: players try again later after "busy",
// where a bare close reads as a broken server.
std::string BusyAnswer() {
    return ResponseHead("503 Service Unavailable", {}, false) + "Content-Length: 0\r\n\r\n";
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
    if (options_.maxUnansweredInGrace == 0)
        options_.maxUnansweredInGrace = options_.maxUsers;
    // Room for every client place's player connecting at once from one address, and as many
    // again from elsewhere: more gains players nothing and costs descriptors. Where the
    // descriptors are few, no more than a quarter of them, so that the stream keeps its own.
    if (options_.maxUnanswered == 0)
        options_.maxUnanswered = std::max<std::size_t>(
            kLeastUnanswered, std::min<std::size_t>(2 * std::size_t{options_.maxUsers}, openFiles / 4));
    unanswered_ = UnansweredIndex<MmshConnection*>({options_.maxUnansweredPerAddress, options_.maxUnansweredInGrace,
                                                    options_.maxUnanswered, options_.requestGrace});
    wake_ = MakeWakeEvent();
    poller_.emplace();
    if (!poller_->Add(wake_.get(), &wake_, EPOLLIN))
        throw std::runtime_error("cannot watch the stream's wake event");
    OpenPort(); // throws unless the port is to be tried again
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
    ReleaseAll();
    for (auto& connection : connections_)
        if (connection->Phase() != MmshPhase::ReadingRequest)
            Flush(*connection);
    for (auto& connection : connections_)
        Close(*connection);
    ForgetClosed();
}

bool MmshServer::OpenPort() {
    if (listener_.valid())
        return true;
    try {
        auto listener = ListenTcp(options_.bindAddress, options_.port);
        if (!poller_->Add(listener.get(), &listener_, EPOLLIN))
            throw std::runtime_error("cannot watch the stream's port " + std::to_string(options_.port));
        listener_ = std::move(listener);
    } catch (const std::runtime_error& error) {
        if (options_.bindRetry.count() <= 0)
            throw;
        bindRetryAt_ = Clock::now() + options_.bindRetry;
        if (!portRefusedTold_ && options_.portRefused)
            options_.portRefused(error.what());
        portRefusedTold_ = true;
        return false;
    }
    listenerWatched_ = true;
    bindRetryAt_.reset();
    portOpen_ = true;
    if (portRefusedTold_ && options_.portOpened)
        options_.portOpened();
    portRefusedTold_ = false;
    return true;
}

void MmshServer::SetHeader(std::string header) {
    Post({Event::Kind::Header, std::make_shared<const std::string>(std::move(header))});
}

void MmshServer::PushPacket(std::string packet, bool keyFrame) {
    Post({Event::Kind::Packet, std::make_shared<const std::string>(std::move(packet)), keyFrame});
}

void MmshServer::EndStream() { Post({Event::Kind::End, nullptr}); }

void MmshServer::ExpectNewHeader() { Post({Event::Kind::ExpectHeader, nullptr}); }

void MmshServer::HoldNewPlayers() { Post({Event::Kind::Hold, nullptr}); }

void MmshServer::ReleaseNewPlayers() { Post({Event::Kind::Release, nullptr}); }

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
    while (!stop_) {
        const auto ready = poller_->Wait(WaitTimeoutMs(Clock::now()));
        if (!ready)
            break;
        Handle(*ready);
        const auto now = Clock::now();
        if (bindRetryAt_ && now >= *bindRetryAt_)
            OpenPort();
        if ((headerDueBy_ && now >= *headerDueBy_) || (playDueBy_ && now >= *playDueBy_)) {
            // What was awaited did not come in time: the players get the header there is.
            headerDueBy_.reset();
            playDueBy_.reset();
            ReleaseHeldPlayers();
            AdvanceAll();
        }
        if (const auto due = ReleaseDue(); due && now >= *due) {
            ReleaseAll();
            AdvanceAll();
        }
        if (now - lastSweep_ >= (unanswered_.Empty() ? kSweepInterval : kTrimInterval))
            Sweep();
        UpdateWatches(Clock::now());
        ForgetClosed();
    }
}

void MmshServer::Handle(std::span<const epoll_event> ready) {
    bool woken = false;
    bool acceptable = false;
    for (const auto& event : ready) {
        woken = woken || event.data.ptr == &wake_;
        acceptable = acceptable || event.data.ptr == &listener_;
    }
    // What the writer handed in goes out first, to every player alike.
    if (woken) {
        DrainWakeEvent(wake_.get());
        TakeEvents();
        AdvanceAll();
    }
    for (const auto& event : ready) {
        if (event.data.ptr == &wake_ || event.data.ptr == &listener_)
            continue;
        auto& connection = *static_cast<MmshConnection*>(event.data.ptr);
        if (!connection.closed && !Service(connection, event.events))
            Close(connection);
    }
    if (acceptable)
        Accept();
}

int MmshServer::WaitTimeoutMs(Clock::time_point now) const noexcept {
    // The soonest of: the next sweep, the held packets' release, the end of an accept pause.
    std::optional<Clock::time_point> wake;
    const auto atLatest = [&wake](Clock::time_point at) { wake = wake ? std::min(*wake, at) : at; };
    if (!connections_.empty())
        atLatest(lastSweep_ + (unanswered_.Empty() ? kSweepInterval : kTrimInterval));
    if (const auto due = ReleaseDue())
        atLatest(*due);
    if (now < acceptPausedUntil_)
        atLatest(acceptPausedUntil_);
    for (const auto& due : {bindRetryAt_, headerDueBy_, playDueBy_})
        if (due)
            atLatest(*due);
    if (!wake)
        return -1;
    return static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count()));
}

void MmshServer::AdvanceAll() {
    const auto now = Clock::now();
    SendRound(now);
    for (auto& connection : connections_) {
        if (connection->closed || connection->Phase() == MmshPhase::ReadingRequest)
            continue;
        if (!Advance(*connection, now))
            Close(*connection);
    }
}

void MmshServer::SendRound(Clock::time_point now) {
    roundPlayers_.clear();
    for (auto& connection : connections_) {
        if (connection->closed || connection->Phase() != MmshPhase::Streaming)
            continue;
        if (TooFarBehind(*connection, now)) {
            Close(*connection);
            continue;
        }
        if (!connection->HasPendingOutput())
            FillFromLog(*connection);
        if (connection->HasPendingOutput())
            roundPlayers_.push_back(connection.get());
    }
    // Slices first, messages after: the slices' storage must not move once a message names it.
    roundSlices_.resize(roundPlayers_.size() * kRoundSlices);
    roundMessages_.resize(roundPlayers_.size());
    for (std::size_t i = 0; i < roundPlayers_.size(); ++i) {
        const std::span slices(roundSlices_.data() + i * kRoundSlices, kRoundSlices);
        roundMessages_[i] = {roundPlayers_[i]->Fd(), slices.first(roundPlayers_[i]->PendingSlices(slices)), 0};
    }
    sender_.SendAll(roundMessages_);
    // What a socket did not take is sent by the connection's own advance, or when it has room.
    for (std::size_t i = 0; i < roundPlayers_.size(); ++i)
        if (roundPlayers_[i]->TakeSendResult(roundMessages_[i].result) == SendResult::Failed)
            roundPlayers_[i]->broken = true;
}

void MmshServer::Sweep() {
    const auto now = Clock::now();
    lastSweep_ = now;
    for (auto& connection : connections_) {
        if (connection->closed)
            continue;
        if ((connection->Phase() == MmshPhase::Streaming && TooFarBehind(*connection, now)) ||
            TimedOut(*connection, now))
            Close(*connection);
    }
    TrimUnanswered(unanswered_.OverCaps(now));
}

bool MmshServer::Service(MmshConnection& connection, std::uint32_t events) {
    if (events & EPOLLERR)
        return false;
    if (connection.Phase() == MmshPhase::ReadingRequest) {
        if (events & (EPOLLIN | EPOLLHUP)) {
            const auto received = connection.ReceiveAvailable();
            if (received == MmshConnection::ReceiveResult::Failed)
                return false;
            connection.peerDone = received == MmshConnection::ReceiveResult::PeerClosed;
        }
        ServeRequest(connection);
        if (connection.Phase() == MmshPhase::ReadingRequest && connection.peerDone)
            return false;
    } else if (events & (EPOLLHUP | EPOLLRDHUP)) {
        // A player does not stop sending while it plays: it has left.
        if (connection.Phase() == MmshPhase::Streaming || (events & EPOLLHUP))
            return false;
        connection.peerDone = true;
    }
    return Advance(connection, Clock::now());
}

bool MmshServer::Advance(MmshConnection& connection, Clock::time_point now) {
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
    if (TimedOut(connection, now))
        return false;
    NoteAwaiting(connection);
    return true;
}

void MmshServer::UpdateWatches(Clock::time_point now) {
    const bool accepting = now >= acceptPausedUntil_;
    if (listener_.valid() && accepting != listenerWatched_ && poller_->Change(listener_.get(), &listener_, accepting ? std::uint32_t{EPOLLIN} : 0u))
        listenerWatched_ = accepting;
    for (auto& connection : connections_) {
        if (connection->closed)
            continue;
        if (!Watch(*connection))
            Close(*connection);
    }
}

bool MmshServer::Watch(MmshConnection& connection) {
    std::uint32_t wanted = 0;
    if (!connection.peerDone)
        wanted |= connection.Phase() == MmshPhase::ReadingRequest ? EPOLLIN : EPOLLRDHUP;
    if (connection.HasPendingOutput())
        wanted |= EPOLLOUT;
    if (wanted == connection.watched)
        return true;
    connection.watched = wanted;
    return poller_->Change(connection.Fd(), &connection, wanted);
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
    return connection.LeftUntakenBefore(now - options_.maxLag);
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
        case Event::Kind::ExpectHeader:
            headerDueBy_ = Clock::now() + options_.maxHeaderWait;
            break;
        case Event::Kind::Hold:
            playDueBy_ = Clock::now() + options_.maxHeaderWait;
            break;
        case Event::Kind::Release:
            playDueBy_.reset();
            ReleaseHeldPlayers();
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
    // The header that was awaited: whatever else was to come, the players get this one.
    headerDueBy_.reset();
    playDueBy_.reset();
    preroll_ = FindPreroll(*header_).value_or(kDefaultPreroll);
    videoStream_ = FindVideoStream(*header_);
    ended_ = false;
    ReleaseAll();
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
    released_ = logStart_;
    for (auto& connection : connections_) {
        if (connection->Phase() == MmshPhase::Streaming) {
            connection->nextPacket = logStart_;
            connection->waitForKey = true;
        } else if (connection->Phase() == MmshPhase::WaitingForHeader) {
            StartStreaming(*connection);
            NoteAwaiting(*connection); // a describe has its answer now
        }
    }
}

void MmshServer::ApplyPacket(LoggedPacket packet) {
    if (!header_ || ended_)
        return;
    const auto now = packet.arrived;
    const bool steady =
        options_.sendHold.count() > 0 && !log_.empty() && now - log_.back().arrived <= options_.sendHold;
    packet.bytes = timeline_.Continue(std::move(packet.bytes), now);
    log_.push_back(std::move(packet));
    if (!steady || LogEnd() - released_ >= options_.packetsPerSend)
        ReleaseAll();
    // Kept as long as a player may lag; a player whose next packet goes is dropped.
    while (!log_.empty() && now - log_.front().arrived > options_.maxLag) {
        log_.pop_front();
        ++logStart_;
    }
    released_ = std::max(released_, logStart_);
}

void MmshServer::ReleaseAll() noexcept { released_ = LogEnd(); }

std::optional<Clock::time_point> MmshServer::ReleaseDue() const noexcept {
    if (released_ >= LogEnd() || released_ < logStart_)
        return std::nullopt;
    return log_[released_ - logStart_].arrived + options_.sendHold;
}

bool MmshServer::HoldingNewPlayers(Clock::time_point now) const noexcept {
    return (headerDueBy_ && now < *headerDueBy_) || (playDueBy_ && now < *playDueBy_);
}

void MmshServer::ReleaseHeldPlayers() {
    if (!header_ || ended_ || HoldingNewPlayers(Clock::now()))
        return;
    for (auto& connection : connections_) {
        if (!connection->closed && connection->Phase() == MmshPhase::WaitingForHeader) {
            StartStreaming(*connection);
            NoteAwaiting(*connection); // a describe has its answer now
        }
    }
}

void MmshServer::ApplyEnd() {
    ended_ = true;
    headerDueBy_.reset();
    playDueBy_.reset();
    ReleaseAll();
    for (auto& connection : connections_) {
        if (connection->Phase() == MmshPhase::Streaming) {
            FillFromLog(*connection);
            if (connection->kind == MmshRequestKind::Play)
                connection->Queue(MakeControlChunk(MmshChunkType::End));
        }
        if (connection->Phase() != MmshPhase::ReadingRequest) {
            connection->keepAlive = false;
            connection->EnterPhase(MmshPhase::Closing);
            NoteAwaiting(*connection);
        }
    }
}

void MmshServer::Accept() {
    for (int taken = 0; taken < kAcceptsPerTurn && AcceptOne(); ++taken) {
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
    auto& connection = *connections_.emplace_back(std::make_unique<MmshConnection>(std::move(socket), std::move(address)));
    if (!poller_->Add(connection.Fd(), &connection, 0)) {
        Close(connection);
        return true;
    }
    // A player sends its request as soon as it is connected: reading it now takes it out of
    // the unanswered connections before a burst of idle ones can push it out.
    if (!Service(connection, EPOLLIN) || !Watch(connection))
        Close(connection);
    TrimUnanswered(unanswered_.OverCaps(connection.Address(), Clock::now()));
    return true;
}

void MmshServer::NoteAwaiting(MmshConnection& connection) {
    if (!connection.closed && AwaitsAnswer(connection))
        unanswered_.Note(&connection, connection.Address(), connection.PhaseSince());
    else
        unanswered_.Forget(&connection);
}

void MmshServer::TrimUnanswered(const std::vector<MmshConnection*>& victims) {
    for (auto* victim : victims) {
        unanswered_.Forget(victim);
        // Its request may be waiting in the socket by now: then it is a player, not idle.
        if (!Service(*victim, EPOLLIN)) {
            Close(*victim);
        } else if (AwaitsAnswer(*victim)) {
            // A player of a burst beyond what the stream takes from its address (its request
            // not read yet) hears that the stream is busy: one send, and the socket goes.
            victim->Queue(BusyAnswer());
            victim->SendPending();
            Close(*victim);
        }
    }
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
            connection.Queue(BusyAnswer());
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
    // While a new header is on its way, the old one would announce what no longer comes.
    if (header_ && !HoldingNewPlayers(Clock::now()))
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
    const auto end = std::min(LogEnd(), released_);
    while (connection.nextPacket < end && connection.nextPacket >= logStart_) {
        const auto& packet = log_[connection.nextPacket - logStart_];
        ++connection.nextPacket;
        auto bytes = packet.bytes;
        if (connection.waitForKey) {
            if (!packet.keyFrame)
                continue;
            connection.waitForKey = false;
            // The player's first packet: what it holds of the frames before the key frame,
            // and the ends of sound frames begun in the packet before, would only reach the
            // decoders without what they depend on.
            bytes = std::make_shared<const std::string>(StartAtJoinPoint(*bytes, videoStream_));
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

void MmshServer::Close(MmshConnection& connection) {
    if (connection.closed)
        return;
    connection.closed = true;
    unanswered_.Forget(&connection);
    // Closed at once: a burst of connections shed in one go must not hold the descriptors
    // the ones after it need.
    connection.CloseSocket();
    if (connection.counted) {
        clientCount_ = --counted_;
        if (observer_)
            observer_(MmshClientEvent::Disconnected, connection.Address());
    }
}

void MmshServer::ForgetClosed() {
    std::erase_if(connections_, [](const auto& connection) { return connection->closed; });
}

} // namespace platform::media
