#pragma once
// The colour controls of the local player's video picture.

namespace platform::media {

// The picture's colour settings in the units of the old video window's colour controls; the
// defaults leave the picture as it is. The player has no sharpness or gamma control, so those
// two are carried but not applied.
struct ColorControls {
    int brightness = 750;   // 0..10000
    int contrast = 10000;   // 0..20000
    int hue = 0;            // -180..180 degrees
    int saturation = 10000; // 0..20000
    int sharpness = 5;      // 0..10
    int gamma = 1;          // 1..500
    bool enabled = true;    // false: the picture as decoded
};

// A colour control's value on a balance channel running from channelMin to channelMax, whose
// middle leaves the picture alone: `neutral` maps to the middle, `low` and `high` to the ends,
// linearly on either side.
int BalanceChannelValue(int value, int low, int neutral, int high, int channelMin, int channelMax);

} // namespace platform::media
