#pragma once
// A V4L2 card seen as the crossbar and tuner of the routing rules. The crossbar's input pins
// 0, 1 and 2 are the card's first S-Video, tuner and composite inputs (the fixed numbers the
// TV input names route to; a kind the card lacks leaves its pin unroutable), then its other
// video inputs, then its audio inputs. Output 0 takes video inputs, output 1 audio inputs.

#include "CaptureRouting.h"

#include "capture/V4l2Device.h"

#include <string>
#include <vector>

class V4l2Crossbar : public ICrossbar {
public:
    // Reads the card's inputs once; `card` must outlive the crossbar.
    explicit V4l2Crossbar(platform::capture::V4l2Card& card);

    HResult PinCounts(std::int32_t& outputs, std::int32_t& inputs) override;
    HResult InputPinInfo(std::int32_t input, CrossbarPinInfo& info) override;
    HResult OutputPinInfo(std::int32_t output, CrossbarPinInfo& info) override;
    HResult CanRoute(std::int32_t output, std::int32_t input) override;
    HResult Route(std::int32_t output, std::int32_t input) override;

private:
    struct Pin {
        std::int32_t physicalType = 0;  // 0: no such input on this card
        bool audio = false;
        std::uint32_t index = 0;  // the card's input index
        std::int32_t related = -1;
    };
    bool Valid(std::int32_t input) const noexcept;

    platform::capture::V4l2Card& card_;
    std::vector<Pin> pins_;
};

class V4l2Tuner : public ITvTuner {
public:
    // `channelTable` as main.ini [TV] ChannelTable names it.
    V4l2Tuner(platform::capture::V4l2Card& card, std::string channelTable);
    // E_FAIL for a channel the table does not have or a card without a tuner input.
    HResult AutoTune(std::int32_t channel) override;

private:
    platform::capture::V4l2Card& card_;
    std::string channelTable_;
};
