#pragma once
// One listening socket (HTTP, or HTTPS with the certificate loaded) on IPv4. Event-driven:
// a few I/O loops move the bytes of every connection, so an idle or slow connection costs
// memory, never a thread; requests are handed to a worker pool, where the dispatcher runs
// page events, so a slow event never stalls the other connections. The limits of
// ListenerLimits.h are met before anything reaches the dispatcher.

#include "files/FileDescriptor.h"
#include "web/ConnectionTable.h"
#include "web/Dispatcher.h"
#include "web/HeadDeadline.h"
#include "web/HttpConnection.h"
#include "web/IoLoop.h"
#include "web/SharedFileAnswers.h"
#include "web/TlsCredentials.h"
#include "web/TlsSession.h"
#include "web/WorkerPool.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::web {

struct ListenerOptions {
    // Page events run here. More than one address may hold connections, so that one client
    // waiting on its own slow session cannot occupy them all.
    std::size_t workers = 64;
    // Threads that move bytes, each serving its share of the connections; 0 is one per core
    // (at most 8): a request's wake-ups cost less when spread.
    unsigned ioThreads = 0;
};

// The listening socket could not be opened, bound or set listening: the port is taken, not
// permitted, or no port at all. Its text names the address and the system's reason.
class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns the listening socket and the loops; Stop (or destruction) ends them.
class Listener final : private HttpConnection::Handler {
public:
    // Throws std::runtime_error with the TLS library's text when the certificate or key cannot
    // be used.
    static std::unique_ptr<Listener> Http(Dispatcher& dispatcher, const ListenerOptions& options);
    static std::unique_ptr<Listener> Https(Dispatcher& dispatcher, const ListenerOptions& options,
                                           const TlsFiles& files);
    ~Listener() override;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds `host` (an IPv4 address) and starts serving; port 0 picks a free port. Returns the
    // port. Throws ListenError when the address cannot be bound, std::runtime_error when the
    // loops cannot start on it.
    int Start(const std::string& host, int port);
    void Stop();
    bool IsHttps() const noexcept { return tls_ != nullptr; }

private:
    Listener(Dispatcher& dispatcher, const ListenerOptions& options, std::unique_ptr<TlsServerContext> tls);

    // Takes the connections waiting on the listening socket, on `loop`'s thread, and gives each
    // to the loop holding fewest: the loop that wakes first would otherwise take a burst whole.
    void Accept(IoLoop& loop);
    IoLoop& LeastLoaded() const;
    // Makes `socket`'s connection on `loop`'s thread, and starts it when the table holds it.
    void Open(IoLoop& loop, platform::files::FileDescriptor socket, const std::string& address);
    // A place for a connection from `address`: false past the listener's or the address's limit.
    bool TakePlace(const std::string& address);
    void GiveBackPlace(const std::string& address);

    std::optional<WebResponse> OnHead(HttpConnection& connection, const RequestHead& head, bool hasBody,
                                      bool& keepBody) override;
    std::optional<WebResponse> OnRequest(HttpConnection& connection, HttpRequest& request) override;
    std::shared_ptr<const KeptAnswer> Kept(WebResponse& response) override;
    void OnClosed(HttpConnection& connection) override;

    Dispatcher& dispatcher_;
    ListenerOptions options_;
    std::unique_ptr<TlsServerContext> tls_;
    platform::files::FileDescriptor socket_;
    std::unique_ptr<WorkerPool> workers_;
    std::unique_ptr<HeadDeadline> headDeadline_;
    std::unique_ptr<ConnectionTable> connections_;
    std::vector<std::unique_ptr<IoLoop>> loops_;
    SharedFileAnswers sharedFiles_;
    std::mutex placesMutex_;
    std::unordered_map<std::string, unsigned> placesByAddress_;
    unsigned placesTaken_ = 0;
};

} // namespace platform::web
