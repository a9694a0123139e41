#include "web/WorkerPool.h"

namespace platform::web {

WorkerPool::WorkerPool(std::size_t workers, std::size_t maxQueued) : maxQueued_(maxQueued) {
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    hasRoom_.wait(lock, [&] { return stopping_ || queue_.size() < maxQueued_; });
    if (stopping_) {
        lock.unlock();
        task();  // the task closes its connection; nothing may be dropped unclosed
        return;
    }
    queue_.push_back(std::move(task));
    hasTask_.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty())
            return;
        stopping_ = true;
    }
    hasTask_.notify_all();
    hasRoom_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable())
            thread.join();
    }
    threads_.clear();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            hasTask_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;  // stopping, and all queued work done
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        hasRoom_.notify_one();
        task();
    }
}

} // namespace platform::web
