#pragma once
// The stand-alone web server: HTTP and HTTPS listeners over one dispatcher and one set of
// sessions, and the sweeper that closes idle sessions once a minute. A listener that fails to
// start reports it to the caller; the other keeps running.

#include "web/Clock.h"
#include "web/Dispatcher.h"
#include "web/Listener.h"
#include "web/SessionRegistry.h"
#include "web/WebController.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::web {

struct WebServerSettings {
    WebFolders folders;
    std::string host = "0.0.0.0";
    std::chrono::milliseconds idleTimeout = std::chrono::minutes(20);
    std::chrono::milliseconds sweepInterval = std::chrono::minutes(1);
    std::size_t maxSessions = 1000;
    ListenerOptions listener;
};

class WebServer {
public:
    // `controller` and `clock` (the system's steady clock when null) must outlive the server.
    WebServer(WebController& controller, WebServerSettings settings, const Clock* clock = nullptr);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Each returns the bound port (useful with 0) or throws std::runtime_error saying why the
    // listener could not start.
    int StartHttp(int port);
    int StartHttps(int port, const TlsFiles& files);

    // Stops the listeners, the sweeper, and closes every session (close hooks run).
    void Stop();

    void SetIdleTimeout(std::chrono::milliseconds timeout) { sessions_.SetIdleTimeout(timeout); }
    SessionRegistry& Sessions() noexcept { return sessions_; }
    // One sweep now, as the sweeper does every interval.
    void SweepNow() { sessions_.SweepExpired(); }

private:
    void SweepLoop();

    SteadyClock steadyClock_;
    WebController& controller_;
    WebServerSettings settings_;
    SessionRegistry sessions_;
    Dispatcher dispatcher_;
    std::vector<std::unique_ptr<Listener>> listeners_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    std::thread sweeper_;
};

} // namespace platform::web
