#pragma once
// Drops connections that take too long to send a request head. The HTTP library only knows
// an idle time-out, which a client resets by sending one byte now and then; this counts from
// the moment the connection starts waiting for a head, whatever trickles in meanwhile.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace platform::web {

class HeadDeadline {
public:
    // One connection's socket and since when it has been waiting for a head.
    class Watched {
    public:
        explicit Watched(int socket) noexcept : socket_(socket) {}
        // The connection starts waiting for a request head (at its start, after each answer).
        void AwaitHead() noexcept;
        // Its head is complete: the time-out no longer applies until the next AwaitHead.
        void HeadArrived() noexcept { waitingSince_ = 0; }
        // Since when it has been waiting for a head (steady-clock ticks); 0 when it is not.
        std::int64_t WaitingSince() const noexcept { return waitingSince_.load(); }
        // Ends the connection: the library notices the closed socket on its next read and
        // closes it itself. Only while the socket is known to be open (see Add and Remove).
        void Cut() noexcept;

    private:
        friend class HeadDeadline;
        int socket_;
        std::atomic<std::int64_t> waitingSince_{0};  // steady-clock ticks; 0 when not waiting
    };

    explicit HeadDeadline(std::chrono::milliseconds limit);
    ~HeadDeadline();
    HeadDeadline(const HeadDeadline&) = delete;
    HeadDeadline& operator=(const HeadDeadline&) = delete;

    // Add before the connection can wait; Remove before its socket is closed, so a late cut
    // can never reach a socket number that was reused.
    void Add(Watched& connection);
    void Remove(Watched& connection);

private:
    void Run();

    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::set<Watched*> watched_;
    std::thread thread_;
};

} // namespace platform::web
