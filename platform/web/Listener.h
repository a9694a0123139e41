#pragma once
// One listening socket (HTTP, or HTTPS with the certificate loaded) on IPv4. Event-driven:
// a few I/O threads move the bytes of every connection, so an idle or slow connection costs
// memory, never a thread; requests are handed to a worker pool, where the dispatcher runs
// page events, so a slow event never stalls the other connections. The limits of
// ListenerLimits.h are met before anything reaches the dispatcher.

#include "web/ConnectionTable.h"
#include "web/Dispatcher.h"
#include "web/HeadDeadline.h"
#include "web/SharedFileAnswers.h"
#include "web/TlsCredentials.h"
#include "web/WorkerPool.h"


#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct MHD_Daemon;
struct MHD_Connection;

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

// Owns the listening socket and the library's daemon; Stop (or destruction) ends them.
class Listener {
public:
    // Throws std::runtime_error with OpenSSL's text when the certificate or key cannot be used.
    static std::unique_ptr<Listener> Http(Dispatcher& dispatcher, const ListenerOptions& options);
    static std::unique_ptr<Listener> Https(Dispatcher& dispatcher, const ListenerOptions& options,
                                           const TlsFiles& files);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Binds `host` (an IPv4 address) and starts serving; port 0 picks a free port. Returns the
    // port. Throws ListenError when the address cannot be bound, std::runtime_error when the
    // library cannot start on it.
    int Start(const std::string& host, int port);
    void Stop();
    bool IsHttps() const noexcept { return tls_ != nullptr; }

    // For the library's callbacks.
    struct Connection;
    struct Request;

private:
    Listener(Dispatcher& dispatcher, const ListenerOptions& options,
             std::unique_ptr<TlsCredentials> tls);

    void ConnectionStarted(MHD_Connection& connection, void** context);
    void ConnectionClosed(void* context);
    int OnRequest(MHD_Connection& connection, const char* method, const char* version,
                  const char* uploadData, std::size_t* uploadSize, void** context);
    // The head is complete: answers at once what needs no page (refusals, limits) or prepares
    // to take the body. Returns false to drop the connection.
    int BeginRequest(MHD_Connection& connection, Connection& state, Request& request,
                     std::string_view version);
    // Answers a body that breaks a limit while it arrives with the page `refusal` makes; the
    // rest of it is dropped.
    bool RefuseBody(MHD_Connection& connection, Request& request, WebResponse (*refusal)(),
                    std::size_t& uploadSize);
    // The whole request is in: answers at once what needs no session (most files), else
    // hands it to a worker and parks the connection until its answer is ready. Returns false
    // to drop the connection.
    bool Dispatch(MHD_Connection& connection, Connection& state, Request& request);
    // Queues the answer to a file request: for a small file anyone may have, the answer kept
    // for its version. False when the library would not take it.
    bool AnswerFile(MHD_Connection& connection, Request& request, WebResponse response);

    Dispatcher& dispatcher_;
    ListenerOptions options_;
    std::unique_ptr<TlsCredentials> tls_;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<WorkerPool> workers_;
    std::unique_ptr<HeadDeadline> headDeadline_;
    std::unique_ptr<ConnectionTable> connections_;
    SharedFileAnswers sharedFiles_;
};

} // namespace platform::web
