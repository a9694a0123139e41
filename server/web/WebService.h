#pragma once
// The running web server as the start-up sees it; the web layer provides it.

#include <functional>
#include <memory>
#include <string>

class ConnectionCounter;
struct ServerObjects;

// What became of a listener.
struct ListenerStatus {
    enum class State {
        Off,              // not asked for (an SSLPort of 0 turns HTTPS off), or no web server
        Listening,        // on `port`
        PortUnusable,     // `port` is taken or needs privileges
        CertificateFails, // HTTPS: the certificate or its key could not be used
    };
    State state = State::Off;
    int port = 0;
    std::string problem; // why it does not listen; when it listens, what wants mending
    std::string brief;   // the problem in a word or two, for the window's panel
};

class WebService {
public:
    virtual ~WebService() = default;
    // The port the HTTP listener serves on (0 when it could not start).
    virtual int HttpPort() const noexcept = 0;
    // What became of the HTTPS listener.
    virtual ListenerStatus Https() const { return {}; }
    // Whether any listener serves: a server without one has nothing to do.
    virtual bool Listening() const noexcept { return HttpPort() > 0; }
    // Stops the listeners and closes every session; their close handlers have run on return.
    virtual void Stop() noexcept = 0;
};

// Makes the web service over the server's shared objects; `counter` hears its sessions.
using WebServiceFactory =
    std::function<std::unique_ptr<WebService>(ConnectionCounter& counter, ServerObjects& shared)>;
