#pragma once
// The request threads of a listener: a fixed number of workers and a bounded queue of
// accepted connections. When the queue is full the accepting thread waits, so a flood of
// connections waits in the kernel's backlog instead of growing our memory.

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::web {

class WorkerPool final : public httplib::TaskQueue {
public:
    WorkerPool(std::size_t workers, std::size_t maxQueued);
    ~WorkerPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void Work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable hasTask_;
    std::condition_variable hasRoom_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform::web
