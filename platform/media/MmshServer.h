#pragma once
// The network sink of a stream: serves the writer's ASF stream to players over the Windows
// Media HTTP streaming protocol on one port. One thread runs a poll loop over the listening
// socket and every player; the writer hands in the header and packets from its own thread.
// Each packet is kept once and shared by every player; a player that falls too far behind is
// dropped so that it never holds up the others.

#include "MmshConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::media {

struct MmshServerOptions {
    unsigned short port = 0;       // 0: listen nowhere
    std::uint32_t maxUsers = 0;    // players at once; 0: listen nowhere
    std::string bindAddress = "0.0.0.0";
    std::size_t backlogPackets = 256; // a player further behind than this is dropped
    std::chrono::milliseconds requestTimeout{10000};
};

enum class MmshClientEvent { Connected, Disconnected };

class MmshServer {
public:
    // May a player from this dotted IPv4 address connect? Called on the loop's thread.
    using AccessCheck = std::function<bool(const std::string& address)>;
    // Told when a player starts and stops taking one of the client places, on the loop's thread.
    using ClientObserver = std::function<void(MmshClientEvent event, const std::string& address)>;

    // Opens the port and starts the loop, unless the port or the client limit is 0. Throws
    // std::runtime_error with the system's text when the port cannot be opened.
    MmshServer(MmshServerOptions options, AccessCheck access, ClientObserver observer);
    // Closes every connection and the port, and joins the loop.
    ~MmshServer();
    MmshServer(const MmshServer&) = delete;
    MmshServer& operator=(const MmshServer&) = delete;

    bool Listening() const noexcept { return listening_; }

    // The stream's header: the ASF header object and the first 50 bytes of the data object.
    // A header after the first one starts a new stream: framed players get $C and the new $H.
    void SetHeader(std::string header);
    // One ASF packet; `keyFrame` when a player may start decoding with it.
    void PushPacket(std::string packet, bool keyFrame);
    // The stream has ended: framed players get $E, and every player is closed.
    void EndStream();

    // Players holding a client place now.
    int ClientCount() const noexcept { return clientCount_.load(); }

private:
    struct Event {
        enum class Kind { Header, Packet, End } kind;
        SharedBytes bytes;
        bool keyFrame = false;
    };
    struct LoggedPacket {
        SharedBytes bytes;
        bool keyFrame = false;
    };

    void Post(Event event);
    void Loop();
    void TakeEvents();
    void ApplyHeader(SharedBytes header);
    void ApplyPacket(LoggedPacket packet);
    void ApplyEnd();
    void Accept();
    void ServeRequest(MmshConnection& connection);
    void StartStreaming(MmshConnection& connection);
    void FillFromLog(MmshConnection& connection);
    void Flush(MmshConnection& connection);
    void Close(std::size_t index);
    std::uint64_t StartPacket() const noexcept;
    bool Service(MmshConnection& connection, short revents);

    MmshServerOptions options_;
    AccessCheck access_;
    ClientObserver observer_;
    bool listening_ = false;
    files::FileDescriptor listener_;
    files::FileDescriptor wake_;
    std::atomic<bool> stop_{false};
    std::atomic<int> clientCount_{0};

    std::mutex eventsMutex_;
    std::vector<Event> events_;

    // Owned by the loop's thread.
    std::vector<std::unique_ptr<MmshConnection>> connections_;
    int counted_ = 0;
    SharedBytes header_;
    std::deque<LoggedPacket> log_;
    std::uint64_t logStart_ = 0;  // stream index of log_.front()
    std::uint64_t lastKey_ = 0;   // stream index of the latest key frame packet
    bool haveKey_ = false;
    bool ended_ = false;

    std::thread loop_;
};

} // namespace platform::media
