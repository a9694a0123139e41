#pragma once
// Which page events have shown themselves quick. Handing a postback to a worker and its answer
// back to the connection's I/O thread costs more than rendering a typical page, so an event
// kind whose recent runs neither waited on anything (a file, a lock, another thread) longer
// than a moment nor used more than a sliver of CPU may run where its request arrived. One slow or waiting run sends
// the kind back to the workers until it has again run quickly there several times in a row.
// An item of a kind (a menu's entry, a grid's row: the event's argument) that signed in or
// ended a session stays with the workers for good; the kind's other items do not.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <sys/resource.h>

namespace platform::web {

// What one event cost the thread that ran it, measured from construction to Quick().
class EventMeter {
public:
    // The longest the thread may have slept and still be quick: a lock that the allocator or
    // a shared table held for a moment while another thread used it, never a file, a child,
    // a timer or a page event's own lock.
    static constexpr std::chrono::microseconds kBriefWait{200};

    EventMeter();
    // True when the thread used at most `cpuLimit` meanwhile and never slept, or slept only
    // for moments (kBriefWait off the CPU in all).
    bool Quick(std::chrono::microseconds cpuLimit) const;

private:
    long switches_ = 0;                // voluntary context switches of the thread
    std::chrono::nanoseconds cpu_{};   // the thread's CPU time, to the nanosecond
    std::chrono::steady_clock::time_point started_;
};

class QuickEvents {
public:
    // Runs in a row that make a kind quick.
    static constexpr int kRunsToTrust = 8;
    // CPU a quick run may take: a large page renders in a fraction of this.
    static constexpr std::chrono::microseconds kCpuLimit{2000};
    // Kinds remembered at most; kinds are component paths of real pages, a few hundred.
    static constexpr std::size_t kMaxKinds = 4096;

    // Whether `item` of `kind` may run where its request arrived.
    bool IsQuick(const std::string& kind, const std::string& item = {}) const;
    void Record(const std::string& kind, bool quick);
    // `item` of `kind` signed in or ended a session once: it is never quick again, whatever its
    // later runs (refused ones among them) cost.
    void Exclude(const std::string& kind, const std::string& item = {});

private:
    mutable std::mutex mutex_;
    // Quick runs in a row, up to kRunsToTrust.
    std::unordered_map<std::string, int> streaks_;
    // "kind\nitem" of the items that are never quick.
    std::unordered_set<std::string> excluded_;
};

} // namespace platform::web
