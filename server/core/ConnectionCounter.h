#pragma once
// Open web sessions, counted from the web server's threads; the listener (the window) hears
// every change with the new value, on the thread that made it.

#include <atomic>
#include <functional>
#include <mutex>

class ConnectionCounter {
public:
    using Listener = std::function<void(int count)>;

    void SetListener(Listener listener);
    void SessionOpened() { Changed(++count_); }
    void SessionClosed() { Changed(--count_); }
    int Value() const noexcept { return count_.load(); }

private:
    void Changed(int count);

    std::atomic<int> count_{0};
    std::mutex listenerMutex_;
    Listener listener_;
};
