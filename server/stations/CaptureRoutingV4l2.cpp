/*
 * Adapts a V4L2 card to the ICrossbar and ITvTuner interfaces. The crossbar's constructor builds
 * its pin list once. Slots 0, 1 and 2 hold the first S-Video, tuner and composite video inputs;
 * any further video inputs follow, then all audio inputs. The first tuner audio pin is linked both
 * ways with the tuner slot. Output 0 takes video pins and output 1 audio pins, and Route turns a
 * pin back into the card's own input index. The tuner looks the channel up in its channel table
 * and sets that frequency on the card's first tuner input.
 */
#include "CaptureRoutingV4l2.h"

#include "text/CaseFold.h"

#include <optional>

namespace {

// These match the fixed input numbers that SelectTVInput uses: S-Video 0, tuner 1, composite 2.
constexpr std::int32_t kSVideoPin = 0, kTunerPin = 1, kCompositePin = 2;

std::int32_t VideoTypeOf(const platform::capture::V4l2Input& input) {
    if (input.isTuner)
        return PhysConn_Video_Tuner;
    // Video inputs are classed by name: any input that is not a tuner and has no S-Video spelling
    // counts as composite, for example "Camera".
    const auto name = platform::text::UpperAscii(input.name);
    if (name.find("S-VIDEO") != std::string::npos || name.find("SVIDEO") != std::string::npos ||
        name.find("S VIDEO") != std::string::npos)
        return PhysConn_Video_SVideo;
    return PhysConn_Video_Composite;
}

std::int32_t AudioTypeOf(const platform::capture::V4l2AudioInput& input) {
    const auto name = platform::text::UpperAscii(input.name);
    // Tuner is tested before microphone, so an input named "TV Mic" counts as tuner audio.
    if (name.find("TUNER") != std::string::npos || name.find("TV") != std::string::npos)
        return PhysConn_Audio_Tuner;
    if (name.find("MIC") != std::string::npos)
        return PhysConn_Audio_Mic;
    return PhysConn_Audio_Line;
}

} // namespace

V4l2Crossbar::V4l2Crossbar(platform::capture::V4l2Card& card) : card_(card) {
    // The three slots start with physicalType 0, which marks them empty. A card without S-Video
    // keeps slot 0 empty, and CanRoute refuses it.
    pins_.resize(3);
    std::vector<Pin> otherVideo;
    for (const auto& input : card_.Inputs()) {
        Pin pin{VideoTypeOf(input), false, input.index};
        const auto slot = pin.physicalType == PhysConn_Video_SVideo ? kSVideoPin
                          : pin.physicalType == PhysConn_Video_Tuner ? kTunerPin
                                                                     : kCompositePin;
        // A second input of a kind already slotted, such as another composite input, goes after
        // slot 2 instead.
        if (pins_[slot].physicalType == 0)
            pins_[slot] = pin;
        else
            otherVideo.push_back(pin);
    }
    pins_.insert(pins_.end(), otherVideo.begin(), otherVideo.end());
    std::optional<std::int32_t> tunerAudio;
    for (const auto& input : card_.AudioInputs()) {
        Pin pin{AudioTypeOf(input), true, input.index};
        if (pin.physicalType == PhysConn_Audio_Tuner && !tunerAudio)
            tunerAudio = static_cast<std::int32_t>(pins_.size());
        pins_.push_back(pin);
    }
    // The tuner's picture and sound go together, as on the cards' own crossbars.
    if (tunerAudio && pins_[kTunerPin].physicalType != 0) {
        pins_[kTunerPin].related = *tunerAudio;
        pins_[static_cast<std::size_t>(*tunerAudio)].related = kTunerPin;
    }
}

bool V4l2Crossbar::Valid(std::int32_t input) const noexcept {
    return input >= 0 && static_cast<std::size_t>(input) < pins_.size();
}

HResult V4l2Crossbar::PinCounts(std::int32_t& outputs, std::int32_t& inputs) {
    // There are always two outputs, video 0 and audio 1, whatever the card has.
    outputs = 2;
    inputs = static_cast<std::int32_t>(pins_.size());
    return kSOk;
}

HResult V4l2Crossbar::InputPinInfo(std::int32_t input, CrossbarPinInfo& info) {
    if (!Valid(input))
        return kEFail;
    info.physicalType = pins_[static_cast<std::size_t>(input)].physicalType;
    info.relatedPin = pins_[static_cast<std::size_t>(input)].related;
    return kSOk;
}

HResult V4l2Crossbar::OutputPinInfo(std::int32_t output, CrossbarPinInfo& info) {
    if (output < 0 || output > 1)
        return kEFail;
    // Output pins carry only the default info: related pin -1 and type 0.
    info = {};
    return kSOk;
}

HResult V4l2Crossbar::CanRoute(std::int32_t output, std::int32_t input) {
    if (!Valid(input) || (output != 0 && output != 1))
        return kEFail;
    const auto& pin = pins_[static_cast<std::size_t>(input)];
    // An audio pin routes only to output 1 and a video pin only to output 0. An empty slot routes
    // to neither.
    return pin.physicalType != 0 && pin.audio == (output == 1) ? kSOk : kEFail;
}

HResult V4l2Crossbar::Route(std::int32_t output, std::int32_t input) {
    if (CanRoute(output, input) != kSOk)
        return kEFail;
    const auto& pin = pins_[static_cast<std::size_t>(input)];
    try {
        // The pin's index on the card, not its position in this list, selects the input; any
        // exception from the card becomes E_FAIL.
        if (pin.audio)
            card_.SelectAudioInput(pin.index);
        else
            card_.SelectInput(pin.index);
        return kSOk;
    } catch (const std::exception&) {
        return kEFail;
    }
}

V4l2Tuner::V4l2Tuner(platform::capture::V4l2Card& card, std::string channelTable)
    : card_(card), channelTable_(std::move(channelTable)) {}

HResult V4l2Tuner::AutoTune(std::int32_t channel) {
    const auto kHz = platform::capture::ChannelFrequencyKHz(channelTable_, channel);
    // A frequency of 0 kHz means the table has no such channel.
    if (kHz == 0)
        return kEFail;
    try {
        // Only the first tuner input is set. A card without a tuner input, or one that throws,
        // gives E_FAIL.
        for (const auto& input : card_.Inputs()) {
            if (input.isTuner) {
                card_.SetFrequencyKHz(input.tuner, kHz);
                return kSOk;
            }
        }
    } catch (const std::exception&) {
    }
    return kEFail;
}
