#pragma once
// One listening socket (HTTP, or HTTPS with the certificate loaded) on IPv4, served by our
// bounded worker pool with a short keep-alive time-out, handing requests to the dispatcher.

#include "web/Dispatcher.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace platform::web {

struct TlsFiles {
    std::filesystem::path certificate;
    std::filesystem::path privateKey;
    std::filesystem::path root;  // optional chain certificate sent with ours
    std::string keyPassword;
};

struct ListenerOptions {
    std::size_t workers = 32;
    std::size_t maxQueuedConnections = 256;
    int keepAliveSeconds = 2;
    // Requests on one connection before it closes: a connection holds a worker for its whole
    // life, so rotating them lets queued connections in.
    std::size_t keepAliveMaxRequests = 10;
    std::size_t maxBodyBytes = 1 << 20;
};

// Owns a server socket and its accepting thread; Stop (or destruction) joins it.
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
    // port. Throws std::runtime_error when the address cannot be bound.
    int Start(const std::string& host, int port);
    void Stop();
    bool IsHttps() const noexcept { return https_; }

private:
    Listener(std::unique_ptr<httplib::Server> server, Dispatcher& dispatcher,
             const ListenerOptions& options, bool https);

    std::unique_ptr<httplib::Server> server_;
    Dispatcher& dispatcher_;
    bool https_;
    int socket_ = -1;  // the listening socket, owned by the server object
    std::thread thread_;
};

} // namespace platform::web
