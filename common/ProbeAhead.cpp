#include "ProbeAhead.h"

#include <algorithm>
#include <sched.h>

ProbeAhead::ProbeAhead(QuickProbe quick, Probe slow, unsigned workers, std::size_t depth)
    : quick_(std::move(quick)), slow_(std::move(slow)), depth_(std::max<std::size_t>(depth, 1)) {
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

EnumVid ProbeAhead::RunSlow(const std::string& path) const {
    try {
        return slow_(path);
    } catch (const std::exception&) {
        EnumVid details;
        details.VideoType = kProbeError;
        return details;
    }
}

std::optional<EnumVid> ProbeAhead::RunQuick(const std::string& path) const {
    try {
        return quick_(path);
    } catch (const std::exception&) {
        return std::nullopt; // the slow probe judges a file the quick one chokes on
    }
}

bool ProbeAhead::Offer(const std::string& path) {
    std::unique_lock lock(mutex_);
    if (const auto slot = slots_.find(path); slot != slots_.end()) {
        slot->second.forgotten = false; // wanted after all
        return true;
    }
    if (slots_.size() >= depth_)
        return false;
    lock.unlock();
    // Only this thread offers, so the window cannot fill meanwhile.
    auto answer = RunQuick(path);
    lock.lock();
    Slot& slot = slots_[path];
    if (answer) {
        slot.state = SlotState::Done;
        slot.answer = std::move(*answer);
    } else if (workers_.empty()) {
        slots_.erase(path); // no one to run the slow probe ahead: the taker runs it
    } else {
        queue_.push_back(path);
        queued_.notify_one();
    }
    return true;
}

EnumVid ProbeAhead::Take(const std::string& path) {
    std::unique_lock lock(mutex_);
    const auto slot = slots_.find(path);
    if (slot == slots_.end()) {
        lock.unlock();
        if (auto answer = RunQuick(path))
            return std::move(*answer);
        return RunSlow(path);
    }
    if (slot->second.state == SlotState::Queued) {
        std::erase(queue_, path);
        slots_.erase(slot);
        lock.unlock();
        return RunSlow(path);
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
        EnumVid answer = RunSlow(path);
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
