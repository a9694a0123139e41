/*
 * Builds the fixed table of system profiles once and hands out entries by index. Each row pairs a
 * name with optional audio and video settings made by two helpers. Audio raises any bit rate below
 * kLowestAudioBitRate to that floor. Video stores the frame rate as a fraction whose denominator
 * defaults to 1. SystemProfile checks the index before it reads the table.
 */
#include "WriterProfile.h"

#include <array>
#include <stdexcept>

namespace platform::media {
namespace {

// Together these give the frame rate 30000/1001, about 29.97 frames per second, for the NTSC rows.
constexpr int kNtscNum = 30000;
constexpr int kNtscDen = 1001;

AudioSettings Audio(int bitRate, int sampleRate, int channels) {
    // For example Audio(16000, 16000, 1) gives 24000 bit/s, while 32000 stays 32000; sample rate
    // and channels are passed through unchanged.
    return {bitRate < kLowestAudioBitRate ? kLowestAudioBitRate : bitRate, sampleRate, channels};
}

VideoSettings Video(int bitRate, int width, int height, int num, int den = 1) {
    return {bitRate, width, height, num, den};
}

// Rates follow the profile names. Audio marked "24 for N" asks for N kbit/s, which the WMA2
// encoder refuses (a platform limit), so it runs at 24 kbit/s. Profiles with several bit rates
// use their highest one; the variable-rate profiles use a constant rate of their quality.
std::array<WriterProfile, kSystemProfileCount> MakeTable() {
    // A row's position is its index for SystemProfile, so inserting or reordering rows renumbers
    // every later profile; more rows than kSystemProfileCount fail to compile.
    return {{
        {"255VideoPDA", Audio(32000, 44100, 2), Video(223000, 208, 160, 15)},
        {"150VideoPDA", Audio(32000, 44100, 2), Video(118000, 208, 160, 15)},
        {"28856VideoMBR", Audio(16000, 16000, 1) /* 24 for 16 */, Video(32000, 176, 144, 15)},
        {"100768VideoMBR", Audio(96000, 44100, 2), Video(672000, 320, 240, 30)},
        {"288100VideoMBR", Audio(32000, 44100, 2), Video(68000, 320, 240, 15)},
        {"288Video", Audio(8000, 8000, 1) /* 24 for 8 */, Video(12000, 160, 120, 8)},
        {"56Video", Audio(16000, 16000, 1) /* 24 for 16 */, Video(32000, 176, 144, 15)},
        {"100Video", Audio(32000, 44100, 2), Video(68000, 320, 240, 15)},
        {"256Video", Audio(64000, 44100, 2), Video(192000, 320, 240, 30)},
        {"384Video", Audio(64000, 44100, 2), Video(320000, 320, 240, 30)},
        {"768Video", Audio(96000, 44100, 2), Video(672000, 320, 240, 30)},
        {"700NTSCVideo", Audio(64000, 44100, 2), Video(636000, 640, 480, kNtscNum, kNtscDen)},
        {"1400NTSCVideo", Audio(128000, 44100, 2), Video(1272000, 640, 480, kNtscNum, kNtscDen)},
        {"384PALVideo", Audio(64000, 44100, 2), Video(320000, 384, 288, 25)},
        {"700PALVideo", Audio(64000, 44100, 2), Video(636000, 720, 576, 25)},
        {"288MonoAudio", Audio(20000, 22050, 1) /* 24 for 20 */, std::nullopt},
        {"288StereoAudio", Audio(20000, 22050, 2) /* 24 for 20 */, std::nullopt},
        {"32StereoAudio", Audio(32000, 32000, 2), std::nullopt},
        {"48StereoAudio", Audio(48000, 44100, 2), std::nullopt},
        {"64StereoAudio", Audio(64000, 44100, 2), std::nullopt},
        {"96StereoAudio", Audio(96000, 44100, 2), std::nullopt},
        {"128StereoAudio", Audio(128000, 44100, 2), std::nullopt},
        {"288VideoOnly", std::nullopt, Video(28000, 160, 120, 15)},
        {"56VideoOnly", std::nullopt, Video(50000, 176, 144, 15)},
        {"FAIRVBRVideo", Audio(64000, 44100, 2), Video(256000, 320, 240, 30)},
        {"HIGHVBRVideo", Audio(96000, 44100, 2), Video(512000, 640, 480, 30)},
        {"BESTVBRVideo", Audio(128000, 44100, 2), Video(1000000, 640, 480, 30)},
    }};
}

} // namespace

const WriterProfile& SystemProfile(int index) {
    // Built on the first call only; C++ makes that initialization thread-safe, and later calls
    // return references into the same table.
    static const auto table = MakeTable();
    if (index < 0 || index >= kSystemProfileCount)
        throw std::out_of_range("no system profile " + std::to_string(index));
    return table[static_cast<std::size_t>(index)];
}

} // namespace platform::media
