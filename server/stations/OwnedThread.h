#pragma once

#include <chrono>

// What the list (and a personal stream's client entry) needs of a thread it owns. The station
// thread implements it.
class OwnedThread {
public:
    virtual ~OwnedThread() = default;
    // Asks the station to stop its graph at its next poll; the thread goes on running.
    virtual void RequestStop() noexcept = 0;
    // Asks the thread to leave its loop and end.
    virtual void Terminate() noexcept = 0;
    // Waits at most `timeout` for the thread to end; true once it has ended and been joined.
    virtual bool WaitFor(std::chrono::milliseconds timeout) noexcept = 0;
};
