#include "StreamTimeline.h"

#include "AsfPacket.h"

#include <algorithm>

namespace platform::media {

StreamTimeline::Bytes StreamTimeline::Continue(Bytes packet, Clock::time_point arrived) {
    const auto sendTime = PacketSendTime(*packet);
    if (!sendTime)
        return packet;
    if (rebuilt_ && lastSendTime_) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(arrived - lastArrived_);
        const auto resumed = static_cast<std::int64_t>(*lastSendTime_) + std::max<std::int64_t>(since.count(), 0);
        shift_ = static_cast<std::uint32_t>(std::max<std::int64_t>(resumed - *sendTime, 0));
    }
    rebuilt_ = false;
    if (shift_ != 0) {
        std::string moved(*packet);
        if (ShiftPacketTimes(moved, shift_))
            packet = std::make_shared<const std::string>(std::move(moved));
    }
    lastSendTime_ = *sendTime + shift_;
    lastArrived_ = arrived;
    return packet;
}

} // namespace platform::media
