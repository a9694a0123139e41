#pragma once
// The time line a stream server keeps for its players across writer rebuilds. A rebuilt writer
// starts its send and presentation times again near zero, but a player that keeps the first
// header (ffmpeg) keeps that header's time line too: packets going back in time are dropped as
// invalid, and the player falls silent until the new times catch up. So every packet after a
// rebuild is moved on to where the stream was, plus the time that passed meanwhile.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::media {

class StreamTimeline {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::shared_ptr<const std::string>;

    // The next packet is the first of a rebuilt stream.
    void StartNewStream() noexcept { rebuilt_ = true; }
    // The packet as players get it: on the time line of the first stream. `arrived` is when
    // the writer handed it in.
    Bytes Continue(Bytes packet, Clock::time_point arrived);
    // The send time of the last packet players were given; none before the first.
    std::optional<std::uint32_t> LastSendTime() const noexcept { return lastSendTime_; }

private:
    bool rebuilt_ = false;
    std::uint32_t shift_ = 0; // milliseconds added to the writer's times
    std::optional<std::uint32_t> lastSendTime_;
    Clock::time_point lastArrived_{};
};

} // namespace platform::media
