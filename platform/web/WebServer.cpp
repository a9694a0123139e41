#include "web/WebServer.h"

namespace platform::web {

WebServer::WebServer(WebController& controller, WebServerSettings settings, const Clock* clock)
    : controller_(controller), settings_(std::move(settings)),
      sessions_(clock != nullptr ? *clock : steadyClock_, settings_.maxSessions,
                [this](Session& session) { controller_.OnCloseSession(session); }),
      dispatcher_(controller_, sessions_, settings_.folders) {
    sessions_.SetIdleTimeout(settings_.idleTimeout);
    sweeper_ = std::thread([this] { SweepLoop(); });
}

WebServer::~WebServer() {
    Stop();
}

int WebServer::StartHttp(int port) {
    auto listener = Listener::Http(dispatcher_, settings_.listener);
    const int bound = listener->Start(settings_.host, port);
    listeners_.push_back(std::move(listener));
    return bound;
}

int WebServer::StartHttps(int port, const TlsFiles& files) {
    auto listener = Listener::Https(dispatcher_, settings_.listener, files);
    const int bound = listener->Start(settings_.host, port);
    listeners_.push_back(std::move(listener));
    return bound;
}

void WebServer::Stop() {
    for (auto& listener : listeners_)
        listener->Stop();
    listeners_.clear();
    {
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable())
        sweeper_.join();
    sessions_.CloseAll();
}

void WebServer::SweepLoop() {
    std::unique_lock lock(sweepMutex_);
    while (!sweepWake_.wait_for(lock, settings_.sweepInterval, [this] { return stopping_; })) {
        lock.unlock();
        sessions_.SweepExpired();
        lock.lock();
    }
}

} // namespace platform::web
