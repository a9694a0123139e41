#pragma once
// A V4L2 capture card's video inputs, audio inputs and tuner: the routing and tuning of TV
// stations. The card is seen through a small interface so the routing rules can be tested
// against a fake.

#include "files/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::capture {

struct V4l2Input {
    std::uint32_t index = 0;
    std::string name;
    bool isTuner = false;
    std::uint32_t tuner = 0;  // the tuner of a tuner input
};

struct V4l2AudioInput {
    std::uint32_t index = 0;
    std::string name;
};

class V4l2Card {
public:
    virtual ~V4l2Card() = default;
    virtual std::vector<V4l2Input> Inputs() = 0;
    virtual std::vector<V4l2AudioInput> AudioInputs() = 0;
    virtual void SelectInput(std::uint32_t index) = 0;
    virtual void SelectAudioInput(std::uint32_t index) = 0;
    virtual void SetFrequencyKHz(std::uint32_t tuner, std::uint32_t kHz) = 0;
};

// Owns an open V4L2 node. The constructor and every setter throw std::runtime_error with the
// system's text.
class V4l2Device : public V4l2Card {
public:
    explicit V4l2Device(const std::filesystem::path& node);

    std::vector<V4l2Input> Inputs() override;
    std::vector<V4l2AudioInput> AudioInputs() override;
    void SelectInput(std::uint32_t index) override;
    void SelectAudioInput(std::uint32_t index) override;
    void SetFrequencyKHz(std::uint32_t tuner, std::uint32_t kHz) override;

private:
    files::FileDescriptor fd_;
    std::filesystem::path node_;
};

// The frequency in kHz of the picture carrier of `channel` in a standard broadcast channel
// table ("us-bcast"); 0 for a channel or table that is not known.
std::uint32_t ChannelFrequencyKHz(const std::string& table, std::int32_t channel);

} // namespace platform::capture
