#pragma once
// The threads of the stations started from Device.xml rows, in start order. The list owns
// them: a stopped station keeps its thread in the list so that the pages can start it again,
// and only the shutdown stops and joins them, before the objects they use are freed.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the list (and a personal stream's client entry) needs of a thread it owns. The station
// thread implements it.
class TOwnedThread {
public:
    virtual ~TOwnedThread() = default;
    // Asks the station to stop its graph at its next poll; the thread goes on running.
    virtual void RequestStop() noexcept = 0;
    // Asks the thread to leave its loop and end.
    virtual void Terminate() noexcept = 0;
    // Waits at most `timeout` for the thread to end; true once it has ended and been joined.
    virtual bool WaitFor(std::chrono::milliseconds timeout) noexcept = 0;
};

class TStationThreadList {
public:
    using Thread = std::shared_ptr<TOwnedThread>;

    void Add(Thread thread);
    // A copy of the list, so callers can talk to the threads without holding the list's lock.
    std::vector<Thread> Snapshot() const;
    // The first thread for which `match` is true, under the lock (the test must not call back
    // into the list).
    Thread Find(const std::function<bool(TOwnedThread&)>& match) const;
    std::size_t Count() const;

    // Asks every thread, from the last to the first, to stop and end, then waits for each in
    // the same order, at most `waitEach` apiece. An exception from one thread does not keep
    // the others from being asked. Returns how many threads had not ended in time.
    std::size_t StopAndJoinAll(std::chrono::milliseconds waitEach);

private:
    mutable std::mutex mutex_;
    std::vector<Thread> threads_;
};

// The running server's list; null before start-up creates it and after the shutdown frees it.
TStationThreadList* StationThreads() noexcept;
void CreateStationThreads();
void FreeStationThreads() noexcept;
// Gives up the list without freeing it: for a shutdown whose threads did not all end, so that
// nothing is freed under a thread that still runs.
void AbandonStationThreads() noexcept;
