/*
 * Keeps the station threads in a vector of shared pointers guarded by one mutex: Add and FindOrAdd
 * append, Find and Count read under the lock, and Snapshot copies the vector so a caller can work
 * on the threads with the lock released. Null entries can be held, since Add appends whatever it
 * is given, but Find, FindOrAdd and StopAndJoinAll skip them. StopAndJoinAll works from a
 * snapshot, so a thread that is ending can still use the list.
 */
#include "StationThreadList.h"

#include <algorithm>

void StationThreadList::Add(Thread thread) {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::move(thread));
}

std::vector<StationThreadList::Thread> StationThreadList::Snapshot() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

StationThreadList::Thread StationThreadList::Find(
    const std::function<bool(OwnedThread&)>& match) const {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(threads_.begin(), threads_.end(),
                                    [&](const Thread& thread) { return thread && match(*thread); });
    // Null when no entry matches, so callers must test the result.
    return found == threads_.end() ? nullptr : *found;
}

StationThreadList::Thread StationThreadList::FindOrAdd(
    const std::function<bool(OwnedThread&)>& match, const std::function<Thread()>& make) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(threads_.begin(), threads_.end(),
                                    [&](const Thread& thread) { return thread && match(*thread); });
    if (found != threads_.end())
        return *found;
    // make runs with the lock held, which is what keeps the search and the append one step; a null
    // result is returned but not stored.
    Thread made = make();
    if (made)
        threads_.push_back(made);
    return made;
}

std::size_t StationThreadList::Count() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

std::size_t StationThreadList::StopAndJoinAll(std::chrono::milliseconds waitEach) {
    // The stop requests are not made under the lock: a station that is ending may still look
    // itself up in the list.
    const auto threads = Snapshot();
    // Reverse order stops the last-started station first.
    for (auto it = threads.rbegin(); it != threads.rend(); ++it) {
        if (!*it)
            continue;
        try {
            (*it)->RequestStop();
            (*it)->Terminate();
        } catch (...) {
            // One faulty station must not keep the others running.
        }
    }
    std::size_t running = 0;
    for (auto it = threads.rbegin(); it != threads.rend(); ++it) {
        // A false WaitFor means the thread was still running after waitEach; each such thread adds
        // one to the count.
        if (*it && !(*it)->WaitFor(waitEach))
            ++running;
    }
    return running;
}
