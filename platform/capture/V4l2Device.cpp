/*
 * Drives one V4L2 node through ioctls. The constructor opens the node read-write and holds the
 * descriptor. The enumerators ask for index 0, 1, 2, ... until the driver refuses. The setters
 * select a video or audio input or tune a tuner, and throw with errno's text on failure.
 * ChannelFrequencyKHz turns a channel number into the kHz that SetFrequencyKHz takes.
 */
#include "capture/V4l2Device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace platform::capture {

namespace {

// ioctl, retried when a signal interrupts it.
int Control(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

std::string NameOf(const __u8* name, std::size_t size) {
    const auto* text = reinterpret_cast<const char*>(name);
    // Driver names are fixed-size arrays that need not end in a zero byte, so the length stops at
    // the array's size.
    return std::string(text, strnlen(text, size));
}

} // namespace

V4l2Device::V4l2Device(const std::filesystem::path& node)
    : fd_(::open(node.c_str(), O_RDWR | O_CLOEXEC)), node_(node) {
    if (!fd_.valid())
        throw std::runtime_error("cannot open " + node.string() + ": " + std::strerror(errno));
}

std::vector<V4l2Input> V4l2Device::Inputs() {
    std::vector<V4l2Input> inputs;
    // Any failing call ends the list, so an error on index 0 gives an empty list rather than an
    // exception.
    for (std::uint32_t index = 0;; ++index) {
        v4l2_input input{};
        input.index = index;
        if (Control(fd_.get(), VIDIOC_ENUMINPUT, &input) != 0)
            break;  // EINVAL past the last input
        inputs.push_back({index, NameOf(input.name, sizeof input.name),
                          input.type == V4L2_INPUT_TYPE_TUNER, input.tuner});
    }
    return inputs;
}

std::vector<V4l2AudioInput> V4l2Device::AudioInputs() {
    std::vector<V4l2AudioInput> inputs;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_audio audio{};
        audio.index = index;
        if (Control(fd_.get(), VIDIOC_ENUMAUDIO, &audio) != 0)
            break;
        inputs.push_back({index, NameOf(audio.name, sizeof audio.name)});
    }
    return inputs;
}

void V4l2Device::SelectInput(std::uint32_t index) {
    // VIDIOC_S_INPUT takes an int, so the index is copied into one.
    int value = static_cast<int>(index);
    if (Control(fd_.get(), VIDIOC_S_INPUT, &value) != 0)
        throw std::runtime_error("cannot select input of " + node_.string() + ": " + std::strerror(errno));
}

void V4l2Device::SelectAudioInput(std::uint32_t index) {
    v4l2_audio audio{};
    audio.index = index;
    if (Control(fd_.get(), VIDIOC_S_AUDIO, &audio) != 0)
        throw std::runtime_error("cannot select audio input of " + node_.string() + ": " +
                                 std::strerror(errno));
}

void V4l2Device::SetFrequencyKHz(std::uint32_t tuner, std::uint32_t kHz) {
    v4l2_tuner capabilities{};
    capabilities.index = tuner;
    // The tuner is read first for its type and its frequency unit, both of which the set call
    // needs.
    if (Control(fd_.get(), VIDIOC_G_TUNER, &capabilities) != 0)
        throw std::runtime_error("cannot read tuner of " + node_.string() + ": " + std::strerror(errno));
    // Channel 2's 55250 kHz becomes 55250 * 16 = 884000 on a tuner with the low unit, and 55250 *
    // 16 / 1000 = 884 otherwise.
    v4l2_frequency frequency{};
    frequency.tuner = tuner;
    frequency.type = static_cast<v4l2_tuner_type>(capabilities.type);
    // Units of 62.5 Hz on tuners that say so, else of 62.5 kHz.
    frequency.frequency = (capabilities.capability & V4L2_TUNER_CAP_LOW) != 0
                              ? static_cast<__u32>(static_cast<std::uint64_t>(kHz) * 16)
                              : kHz * 16 / 1000;
    if (Control(fd_.get(), VIDIOC_S_FREQUENCY, &frequency) != 0)
        throw std::runtime_error("cannot tune " + node_.string() + ": " + std::strerror(errno));
}

std::uint32_t ChannelFrequencyKHz(const std::string& table, std::int32_t channel) {
    if (table != "us-bcast")
        return 0;
    // Picture carriers of the US broadcast bands: VHF low 2-6 (with the gap before 5), VHF
    // high 7-13, UHF 14-83.
    static constexpr std::uint32_t kLowVhf[] = {55250, 61250, 67250, 77250, 83250};
    // Channel 5 takes index 3, 77250 kHz; the jump from 67250 is the gap before channel 5.
    if (channel >= 2 && channel <= 6)
        return kLowVhf[channel - 2];
    // Channel 13 gives 175250 + 6 * 6000 = 211250.
    if (channel >= 7 && channel <= 13)
        return 175250 + 6000 * static_cast<std::uint32_t>(channel - 7);
    // Channel 83 gives 471250 + 69 * 6000 = 885250.
    if (channel >= 14 && channel <= 83)
        return 471250 + 6000 * static_cast<std::uint32_t>(channel - 14);
    return 0;
}

} // namespace platform::capture
