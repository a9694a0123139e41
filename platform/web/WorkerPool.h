#pragma once
// The threads that run requests' page events and file look-ups, so that the I/O threads only
// move bytes: a slow event (a public-IP lookup, a WHOIS query, a snapshot) holds one worker,
// never a connection's neighbours. The queue needs no bound of its own: each connection has
// at most one task in it, and the listener bounds the connections.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::web {

class WorkerPool {
public:
    // Each thread runs `onStart` (when given) before its first task.
    explicit WorkerPool(std::size_t workers, std::function<void()> onStart = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `task` on a worker. After Shutdown the task runs at once on the caller's thread,
    // so that whatever it completes (a suspended connection) is never left hanging.
    void Enqueue(std::function<void()> task);
    // Lets the queued tasks finish and joins the workers.
    void Shutdown();

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable hasTask_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform::web
