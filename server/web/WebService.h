#pragma once
// The running web server as the start-up sees it; the web layer provides it.

#include <functional>
#include <memory>

class ConnectionCounter;
struct ServerObjects;

class WebService {
public:
    virtual ~WebService() = default;
    // The port the HTTP listener serves on (0 when it could not start).
    virtual int HttpPort() const noexcept = 0;
    // Whether any listener serves: a server without one has nothing to do.
    virtual bool Listening() const noexcept { return HttpPort() > 0; }
    // Stops the listeners and closes every session; their close handlers have run on return.
    virtual void Stop() noexcept = 0;
};

// Makes the web service over the server's shared objects; `counter` hears its sessions.
using WebServiceFactory =
    std::function<std::unique_ptr<WebService>(ConnectionCounter& counter, ServerObjects& shared)>;
