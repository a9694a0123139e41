#pragma once
// Media probes of the files a scan will reach soon, ahead of it: the scan offers the files it
// is about to hand to its adders, and each adder takes the answer for its file. A file the
// quick probe (the header readers) answers is answered at once on the offering thread; the
// rest go to the slow probe (the discoverer) on a few worker threads, so that its answer is
// mostly ready when the adder asks. The rows are still made one by one on the scan's own
// thread, in its own order.

#include "EnumVid.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ProbeAhead {
public:
    using QuickProbe = std::function<std::optional<EnumVid>(const std::string& path)>;
    using Probe = std::function<EnumVid(const std::string& path)>;

    // `workers` threads for the slow probe; at most `depth` files offered and not yet taken
    // or forgotten.
    ProbeAhead(QuickProbe quick, Probe slow, unsigned workers, std::size_t depth);
    // Drops the queued probes and waits for the running ones.
    ~ProbeAhead();
    ProbeAhead(const ProbeAhead&) = delete;
    ProbeAhead& operator=(const ProbeAhead&) = delete;

    // Answers `path` with the quick probe, or queues its slow probe (once, however often it
    // is offered); false when the window is full.
    bool Offer(const std::string& path);
    // The answer for `path`: waits for its slow probe when a worker runs it, and probes here
    // when it was never offered or still waits in the queue.
    EnumVid Take(const std::string& path);
    // Drops what was offered for `path` and will not be taken.
    void Forget(const std::string& path);

    // Worker threads for this machine: one per processor the process may run on, 2 to 4.
    static unsigned DefaultWorkers();

private:
    enum class SlotState { Queued, Running, Done };
    struct Slot {
        SlotState state = SlotState::Queued;
        bool forgotten = false;
        EnumVid answer;
    };

    void Work(std::stop_token stop);
    EnumVid RunSlow(const std::string& path) const;
    std::optional<EnumVid> RunQuick(const std::string& path) const;

    QuickProbe quick_;
    Probe slow_;
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::condition_variable finished_;
    std::deque<std::string> queue_;
    std::unordered_map<std::string, Slot> slots_;
    std::vector<std::jthread> workers_; // last: stopped and joined before the rest goes
};
