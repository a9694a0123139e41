#include "media/ColorControls.h"

#include <algorithm>

namespace platform::media {

int BalanceChannelValue(int value, int low, int neutral, int high, int channelMin, int channelMax) {
    const int middle = channelMin + (channelMax - channelMin) / 2;
    value = std::clamp(value, low, high);
    if (value < neutral)
        return middle - (neutral - value) * (middle - channelMin) / (neutral - low);
    if (value > neutral)
        return middle + (value - neutral) * (channelMax - middle) / (high - neutral);
    return middle;
}

} // namespace platform::media
