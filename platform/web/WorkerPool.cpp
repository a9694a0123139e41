#include "web/WorkerPool.h"

namespace platform::web {

WorkerPool::WorkerPool(std::size_t workers, std::function<void()> onStart) {
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        threads_.emplace_back([this, onStart] {
            if (onStart)
                onStart();
            Work();
        });
    }
}

WorkerPool::~WorkerPool() {
    Shutdown();
}

void WorkerPool::Enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(task));
            hasTask_.notify_one();
            return;
        }
    }
    task();
}

void WorkerPool::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    hasTask_.notify_all();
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
        task();
    }
}

} // namespace platform::web
