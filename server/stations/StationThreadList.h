#pragma once
// The threads of the stations started from Device.xml rows, in start order. The list owns
// them: a stopped station keeps its thread in the list so that the pages can start it again,
// and only the shutdown stops and joins them, before the objects they use are freed.

#include "OwnedThread.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class StationThreadList {
public:
    using Thread = std::shared_ptr<OwnedThread>;

    void Add(Thread thread);
    // A copy of the list, so callers can talk to the threads without holding the list's lock.
    std::vector<Thread> Snapshot() const;
    // The first thread for which `match` is true, under the lock (the test must not call back
    // into the list).
    Thread Find(const std::function<bool(OwnedThread&)>& match) const;
    std::size_t Count() const;
    // The first thread `match` accepts; when there is none, `make`'s thread (if any) joins the
    // list. One step under the lock, so two callers never add a thread for the same thing.
    // Neither function may call back into the list.
    Thread FindOrAdd(const std::function<bool(OwnedThread&)>& match,
                     const std::function<Thread()>& make);

    // Asks every thread, from the last to the first, to stop and end, then waits for each in
    // the same order, at most `waitEach` apiece. An exception from one thread does not keep
    // the others from being asked. Returns how many threads had not ended in time.
    std::size_t StopAndJoinAll(std::chrono::milliseconds waitEach);

private:
    mutable std::mutex mutex_;
    std::vector<Thread> threads_;
};
