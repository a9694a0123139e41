#pragma once
// The network sink of a stream: serves the writer's ASF stream to players over the Windows
// Media HTTP streaming protocol on one port. One thread runs an epoll loop over the listening
// socket and every player; the writer hands in the header and packets from its own thread.
// Each packet is kept once and shared by every player; the sends of a round go to the kernel
// together, and while the stream is steady a round carries two packets to each player. A
// player that falls too far behind live is dropped so that it never holds up the others, and
// connections that have not asked for anything yet are capped so that idle sockets cannot take
// the places of players.

#include "BatchSender.h"
#include "EventPoller.h"
#include "MmshConnection.h"
#include "StreamTimeline.h"
#include "UnansweredIndex.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {

struct MmshServerOptions {
    unsigned short port = 0;       // 0: listen nowhere
    std::uint32_t maxUsers = 0;    // players at once; 0: listen nowhere
    std::string bindAddress = "0.0.0.0";
    // A player whose oldest packet not yet taken came longer ago than this is dropped. Players
    // buffer a few seconds; one this far behind has stopped reading.
    std::chrono::milliseconds maxLag{10000};
    // While packets come steadily (no more than this apart), a packet waits up to this long for
    // the next one, so that each player gets `packetsPerSend` of them in one write: a fraction
    // of the system calls and TCP segments, which are most of what serving many players costs,
    // for a delay far inside the seconds a player buffers. A slower stream goes out packet by
    // packet at once. 0: every packet goes out as it comes.
    std::chrono::milliseconds sendHold{250};
    std::size_t packetsPerSend = 2;
    // Time to send a whole request, and to take an answer before the connection is closed.
    std::chrono::milliseconds requestTimeout{10000};
    // Connections that have not sent a whole request yet (or a describe that waits for the
    // first header). Over a cap the oldest such connection is closed, so that idle sockets can
    // neither lock players out nor take the descriptors players need. A player sends its
    // request a moment after it connects: a connection counts against its address's
    // `maxUnansweredPerAddress` only after `requestGrace`; before that, one address may hold
    // `maxUnansweredInGrace` of them (0: `maxUsers`), so that a burst of players from one
    // address is read and served up to `maxUsers`. In all, at most `maxUnanswered` wait
    // (0: twice `maxUsers`, or a quarter of the open-file limit when that is less; 64 at
    // least).
    std::size_t maxUnansweredPerAddress = 16;
    std::chrono::milliseconds requestGrace{1000};
    std::size_t maxUnansweredInGrace = 0;
    std::size_t maxUnanswered = 0;
    // A port that cannot be opened (another stream still holds it, as one on its way out does)
    // is tried again this often, and the stream is kept for the players until it opens. 0: the
    // constructor throws instead.
    std::chrono::milliseconds bindRetry{0};
    // Told of the first failure to open the port, with the system's text (in the constructor,
    // or on the loop's thread), and of the port opening after failures; not of every retry.
    std::function<void(const std::string& failure)> portRefused;
    std::function<void()> portOpened;
    // While a new header is on its way (the writer is being rebuilt, or a new item is about to
    // start), players that ask meanwhile wait for it, up to this long: they must not get the
    // old header followed by the new stream's packets.
    std::chrono::milliseconds maxHeaderWait{8000};
};

enum class MmshClientEvent { Connected, Disconnected };

class MmshServer {
public:
    // May a player from this dotted IPv4 address connect? Called on the loop's thread.
    using AccessCheck = std::function<bool(const std::string& address)>;
    // Told when a player starts and stops taking one of the client places, on the loop's thread.
    using ClientObserver = std::function<void(MmshClientEvent event, const std::string& address)>;

    // Opens the port and starts the loop, unless the port or the client limit is 0. Throws
    // std::runtime_error with the system's text when the port cannot be opened, unless the
    // options say to keep trying.
    MmshServer(MmshServerOptions options, AccessCheck access, ClientObserver observer);
    // Closes every connection and the port, and joins the loop.
    ~MmshServer();
    MmshServer(const MmshServer&) = delete;
    MmshServer& operator=(const MmshServer&) = delete;

    // The loop runs (the port is open, or being tried again).
    bool Listening() const noexcept { return listening_; }
    // The port is open now.
    bool PortOpen() const noexcept { return portOpen_.load(); }

    // The stream's header: the ASF header object and the first 50 bytes of the data object.
    // A header after the first one starts a new stream: framed players get $C and the new $H,
    // and its packets' times go on from where the old stream's were.
    void SetHeader(std::string header);
    // One ASF packet; `keyFrame` when a player may start decoding with it.
    void PushPacket(std::string packet, bool keyFrame);
    // The stream has ended: framed players get $E, and every player is closed.
    void EndStream();
    // A new header will follow (the writer is rebuilt for another profile): players that ask
    // from now on wait for it; the header releases them.
    void ExpectNewHeader();
    // Something that may change the header is about to be played: players that ask wait until
    // ReleaseNewPlayers (or a new header) says which header they get.
    void HoldNewPlayers();
    void ReleaseNewPlayers();

    // Players holding a client place now.
    int ClientCount() const noexcept { return clientCount_.load(); }

private:
    struct Event {
        enum class Kind { Header, Packet, End, ExpectHeader, Hold, Release } kind;
        SharedBytes bytes;
        bool keyFrame = false;
    };
    struct LoggedPacket {
        SharedBytes bytes;
        bool keyFrame = false;
        MmshConnection::Clock::time_point arrived;
    };

    void Post(Event event);
    void Loop();
    void Handle(std::span<const epoll_event> ready);
    int WaitTimeoutMs(MmshConnection::Clock::time_point now) const noexcept;
    void TakeEvents();
    // Sends what the events just taken gave every connection that has been answered.
    void AdvanceAll();
    // The first send of every streaming player's new packets, all in one round.
    void SendRound(MmshConnection::Clock::time_point now);
    // Hands every packet of the log to the players.
    void ReleaseAll() noexcept;
    std::uint64_t LogEnd() const noexcept { return logStart_ + log_.size(); }
    // When the oldest packet held back must go out.
    std::optional<MmshConnection::Clock::time_point> ReleaseDue() const noexcept;
    void ApplyHeader(SharedBytes header);
    void ApplyPacket(LoggedPacket packet);
    void ApplyEnd();
    // Whether players that ask now wait: a new header or the outcome of a play is due.
    bool HoldingNewPlayers(MmshConnection::Clock::time_point now) const noexcept;
    // Serves the players that waited while new ones were held.
    void ReleaseHeldPlayers();
    // Opens the port, when it is not open yet; false when it cannot be opened.
    bool OpenPort();
    // Takes a bounded number of connections from the kernel's queue: the rest wait for the
    // next turn of the loop, after what is due to the players has gone out.
    void Accept();
    bool AcceptOne();
    // Keeps the index of connections awaiting an answer in step with the connection's phase.
    void NoteAwaiting(MmshConnection& connection);
    // Closes the given connections awaiting an answer (reading each first: one whose request
    // has arrived by now is served instead).
    void TrimUnanswered(const std::vector<MmshConnection*>& victims);
    void ServeRequest(MmshConnection& connection);
    void StartStreaming(MmshConnection& connection);
    void JoinStream(MmshConnection& connection);
    void FillFromLog(MmshConnection& connection);
    void Flush(MmshConnection& connection);
    // Closes the socket and gives the connection's client place up at once; the connection
    // itself goes once the loop is done with the events in hand, which may still name it.
    void Close(MmshConnection& connection);
    void ForgetClosed();
    // Reads and answers what `events` say the connection has for us, then advances it.
    bool Service(MmshConnection& connection, std::uint32_t events);
    // Sends what the connection can take and moves it on; false when it is to be closed.
    bool Advance(MmshConnection& connection, MmshConnection::Clock::time_point now);
    // The checks that need no event: time-outs, players too far behind, the caps.
    void Sweep();
    // Brings what the poller watches in line with what each connection waits for.
    void UpdateWatches(MmshConnection::Clock::time_point now);
    bool Watch(MmshConnection& connection);
    bool TimedOut(const MmshConnection& connection, MmshConnection::Clock::time_point now) const noexcept;
    bool TooFarBehind(MmshConnection& connection, MmshConnection::Clock::time_point now);

    MmshServerOptions options_;
    AccessCheck access_;
    ClientObserver observer_;
    bool listening_ = false;
    files::FileDescriptor listener_;
    files::FileDescriptor wake_;
    // Held so that a connection can still be accepted (and closed) when the process is out of
    // file descriptors; otherwise it would wait in the kernel's queue and wake the loop forever.
    files::FileDescriptor reserve_;
    std::optional<EventPoller> poller_;
    BatchSender sender_;
    std::atomic<bool> stop_{false};
    std::atomic<int> clientCount_{0};
    std::atomic<bool> portOpen_{false};

    std::mutex eventsMutex_;
    std::vector<Event> events_;

    // Owned by the loop's thread.
    std::vector<std::unique_ptr<MmshConnection>> connections_;
    int counted_ = 0;
    SharedBytes header_;
    std::chrono::milliseconds preroll_{0}; // what the header asks players to buffer
    std::optional<int> videoStream_;       // the header's video stream, if any
    StreamTimeline timeline_;       // send times go on rising across writer rebuilds
    std::deque<LoggedPacket> log_; // packets of the current header only
    std::uint64_t logStart_ = 0;  // stream index of log_.front()
    std::uint64_t released_ = 0;  // stream index of the first packet held back from players
    bool ended_ = false;
    // Until when a header on its way, or a play's outcome, holds new players (none: nothing is).
    std::optional<MmshConnection::Clock::time_point> headerDueBy_;
    std::optional<MmshConnection::Clock::time_point> playDueBy_;
    // When the port, not open yet, is tried again.
    std::optional<MmshConnection::Clock::time_point> bindRetryAt_;
    bool portRefusedTold_ = false;
    MmshConnection::Clock::time_point acceptPausedUntil_{};
    bool listenerWatched_ = false;
    UnansweredIndex<MmshConnection*> unanswered_;
    MmshConnection::Clock::time_point lastSweep_{};
    // Reused from round to round: the players in it, their messages and the slices they send.
    std::vector<MmshConnection*> roundPlayers_;
    std::vector<OutgoingMessage> roundMessages_;
    std::vector<iovec> roundSlices_;

    std::thread loop_;
};

} // namespace platform::media
