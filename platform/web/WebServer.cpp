#include "web/WebServer.h"

#include <malloc.h>

#include <mutex>

namespace platform::web {

namespace {

// A page is rendered on a worker and its memory freed on an I/O thread once sent. With the
// allocator's default trim threshold (128 KB) every such free can hand the top of an arena
// back to the system and the next page takes it again: page faults and, on virtual machines,
// costly cross-processor flushes, which halved the page rate. Freed memory up to 8 MB an
// arena is kept for reuse instead.
void KeepFreedMemoryForReuse() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_TRIM_THRESHOLD, 8 << 20); });
}

} // namespace

WebServer::WebServer(WebController& controller, WebServerSettings settings, const Clock* clock)
    : controller_(controller), settings_(std::move(settings)),
      sessions_(clock != nullptr ? *clock : steadyClock_, settings_.maxSessions,
                [this](Session& session) { controller_.OnCloseSession(session); }),
      dispatcher_(controller_, sessions_, settings_.folders) {
    KeepFreedMemoryForReuse();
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
