#include "data/ParallelBatches.h"

#include <system_error>

namespace platform::data {

ParallelBatches::ParallelBatches(std::size_t batches, Make make)
    : batches_(batches), make_(std::move(make)) {
    if (batches_ < 2)
        return;
    try {
        helper_ = std::thread([this] { Help(); });
    } catch (const std::system_error&) {
        // No thread to be had: this thread makes every batch.
    }
}

ParallelBatches::~ParallelBatches() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable())
        helper_.join();
}

bool ParallelBatches::Claim(std::size_t& batch) noexcept {
    // The slot of a batch kSlots on is free once the batch it held has been used.
    if (nextToMake_ >= batches_ || nextToMake_ >= nextToUse_ + kSlots)
        return false;
    batch = nextToMake_++;
    return true;
}

void ParallelBatches::MakeClaimed(std::size_t batch) {
    Slot& slot = SlotOf(batch);
    slot.used = make_(batch, slot.text);
    {
        std::lock_guard lock(mutex_);
        slot.made = true;
    }
    changed_.notify_all();
}

void ParallelBatches::Help() noexcept {
    for (;;) {
        std::size_t batch = 0;
        bool claimed = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return stopping_ || failure_ || nextToMake_ >= batches_ || (claimed = Claim(batch));
            });
            if (!claimed)
                return;
        }
        try {
            MakeClaimed(batch);
        } catch (...) {
            {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
            }
            changed_.notify_all();
            return;
        }
    }
}

void ParallelBatches::Run(const std::function<void(std::string_view)>& use) {
    while (nextToUse_ < batches_) {
        Slot& slot = SlotOf(nextToUse_);
        std::size_t batch = 0;
        bool claimed = false;
        {
            // Hand on what is made first; else make the next batch here rather than wait.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return slot.made || failure_ || (claimed = Claim(batch)); });
            if (!slot.made && !claimed)
                std::rethrow_exception(failure_);
        }
        if (claimed) {
            MakeClaimed(batch);
            continue;
        }
        use(std::string_view(slot.text.data(), slot.used)); // made, the slot is this thread's
        {
            std::lock_guard lock(mutex_);
            slot.made = false;
            ++nextToUse_;
        }
        changed_.notify_all();
    }
}

} // namespace platform::data
