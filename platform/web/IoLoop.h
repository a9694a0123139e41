#pragma once
// One I/O thread: an epoll set of the connections it owns, the listening socket it shares with
// the other loops (each readiness wakes one loop only), tasks handed in from other threads (a
// worker's finished answer) and a tick about once a second for the time-outs.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/FileDescriptor.h"

namespace platform::web {

class IoLoop {
public:
    // Something the loop owns and watches: a connection and its socket.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        // The socket became readable or writable, or its peer ended (epoll's event bits).
        virtual void OnEvents(std::uint32_t events) = 0;
        // About once a second, for the time-outs.
        virtual void OnTick(std::chrono::steady_clock::time_point now) = 0;
    };

    // Starts the thread, named `name`; `listening` is shared, not owned. `accept` runs on the
    // thread when the listening socket is ready.
    IoLoop(const std::string& name, int listening, std::function<void(IoLoop&)> accept);
    // From then on `accept` runs when the listening socket is ready; throws when epoll refuses.
    void StartAccepting();
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    // On the loop's thread: takes `watcher` and watches `socket` for input, output and its end
    // (edge-triggered, so a watcher reads and writes until the socket would block). Null when
    // epoll refuses (the watcher is gone then), else the watcher.
    Watcher* Adopt(int socket, std::unique_ptr<Watcher> watcher);
    // On the loop's thread: the watcher is no longer watched, and let go once the events at
    // hand are handled.
    void Retire(Watcher& watcher);
    // On the loop's thread: the listening socket wakes this loop no more for `pause`.
    void PauseAccepting(std::chrono::milliseconds pause);
    // From any thread: runs `task` on the loop's thread soon. Dropped once the loop has stopped.
    void Post(std::function<void()> task);
    // Ends the thread after the tasks posted so far; the watchers still held go with it.
    void Stop();

    // How many connections are given to this loop, as its owner counts them: new ones go to the
    // loop holding fewest, wherever they were accepted.
    int Load() const noexcept { return load_.load(std::memory_order_relaxed); }
    void AddLoad(int change) noexcept { load_.fetch_add(change, std::memory_order_relaxed); }

private:
    void Run();
    void RunPosted();
    // Wakes the thread from its wait.
    void Wake();
    void FreeRetired();
    bool WatchListening();

    int listening_;
    std::function<void(IoLoop&)> accept_;
    struct Held {
        std::unique_ptr<Watcher> watcher;
        int socket;
    };
    std::unordered_map<Watcher*, Held> owned_;
    std::vector<Watcher*> retired_;
    std::optional<std::chrono::steady_clock::time_point> acceptResumes_;  // while paused
    bool stopped_ = false;
    std::atomic<int> load_{0};
    platform::files::FileDescriptor epoll_;
    platform::files::FileDescriptor wake_;  // an eventfd: posted tasks wait
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::atomic<bool> stopping_{false};  // read on every turn of the loop, without the lock
    std::thread thread_;
};

} // namespace platform::web
