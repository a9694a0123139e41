#include "ProbeAhead.h"

#include <algorithm>
#include <sched.h>

ProbeAhead::ProbeAhead(Probe probe, unsigned workers, std::size_t depth)
    : probe_(std::move(probe)), depth_(std::max<std::size_t>(depth, 1)) {
    for (unsigned i = 0; i < workers; ++i)
        workers_.emplace_back([this](std::stop_token stop) { Work(stop); });
}

ProbeAhead::~ProbeAhead() {
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
    }
    for (auto& worker : workers_)
        worker.request_stop();
    workers_.clear(); // joins
}

unsigned ProbeAhead::DefaultWorkers() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int available = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return static_cast<unsigned>(std::clamp(available, 2, 4));
}

EnumVid ProbeAhead::RunProbe(const std::string& path) const {
    try {
        return probe_(path);
    } catch (const std::exception&) {
        EnumVid details;
        details.VideoType = kProbeError;
        return details;
    }
}

bool ProbeAhead::Offer(const std::string& path) {
    const std::lock_guard lock(mutex_);
    if (const auto slot = slots_.find(path); slot != slots_.end()) {
        slot->second.forgotten = false; // wanted after all
        return true;
    }
    if (slots_.size() >= depth_ || workers_.empty())
        return false;
    slots_.emplace(path, Slot{});
    queue_.push_back(path);
    queued_.notify_one();
    return true;
}

EnumVid ProbeAhead::Take(const std::string& path) {
    std::unique_lock lock(mutex_);
    const auto slot = slots_.find(path);
    if (slot == slots_.end() || slot->second.state == SlotState::Queued) {
        if (slot != slots_.end()) {
            std::erase(queue_, path);
            slots_.erase(slot);
        }
        lock.unlock();
        return RunProbe(path);
    }
    // Wanted after all: the worker keeps the answer. No one else erases a slot that is not
    // forgotten, and references outlive rehashing.
    Slot& waited = slot->second;
    waited.forgotten = false;
    finished_.wait(lock, [&] { return waited.state == SlotState::Done; });
    EnumVid answer = std::move(waited.answer);
    slots_.erase(path);
    return answer;
}

void ProbeAhead::Forget(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto slot = slots_.find(path);
    if (slot == slots_.end())
        return;
    if (slot->second.state == SlotState::Running) {
        slot->second.forgotten = true; // the worker drops it when done
        return;
    }
    if (slot->second.state == SlotState::Queued)
        std::erase(queue_, path);
    slots_.erase(slot);
}

void ProbeAhead::Work(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (queued_.wait(lock, stop, [&] { return !queue_.empty(); })) {
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        slots_.at(path).state = SlotState::Running;
        lock.unlock();
        EnumVid answer = RunProbe(path);
        lock.lock();
        // Slots stay put while running: only this worker or a forget after it may erase them.
        Slot& slot = slots_.at(path);
        if (slot.forgotten) {
            slots_.erase(path);
        } else {
            slot.answer = std::move(answer);
            slot.state = SlotState::Done;
        }
        finished_.notify_all();
    }
}
