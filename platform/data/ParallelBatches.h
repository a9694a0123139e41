#pragma once
// The batches of a text made in order on two cores and handed over in order on one thread: a
// helper thread and the calling thread each make the next batch not yet taken, while the
// calling thread hands the made batches on (writes them, say). Whichever is free makes more,
// so writing and making share the two cores. At most kSlots batches stand made at a time.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace platform::data {

// Owns the helper thread (none when no thread can be had: the caller then makes every batch)
// and the batch buffers. The destructor stops the helper after the batch it is making and
// joins it. Run rethrows what `make` or `use` threw, on either thread.
class ParallelBatches {
public:
    // Writes the text of batch `batch` at the start of `text` (growing it when it is short; its
    // bytes past the end are room) and returns how many bytes it wrote. Runs on either thread.
    using Make = std::function<std::size_t(std::size_t batch, std::string& text)>;

    ParallelBatches(std::size_t batches, Make make);
    ~ParallelBatches();
    ParallelBatches(const ParallelBatches&) = delete;
    ParallelBatches& operator=(const ParallelBatches&) = delete;

    // Hands the text of every batch to `use`, in order, on this thread. Once.
    void Run(const std::function<void(std::string_view)>& use);

private:
    static constexpr std::size_t kSlots = 4;
    struct Slot {
        std::string text; // kept from batch to batch, so its pages are touched once
        std::size_t used = 0;
        bool made = false;
    };
    Slot& SlotOf(std::size_t batch) noexcept { return slots_[batch % kSlots]; }
    // Under the lock: takes the next batch to make when there is one and a slot for it.
    bool Claim(std::size_t& batch) noexcept;
    // Makes `batch` into its slot, which belongs to the claimer until it is marked made.
    void MakeClaimed(std::size_t batch);
    void Help() noexcept;

    const std::size_t batches_;
    const Make make_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Slot slots_[kSlots];
    std::size_t nextToMake_ = 0;
    std::size_t nextToUse_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread helper_; // last: starts once everything it uses is made
};

} // namespace platform::data
