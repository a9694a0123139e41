#pragma once
// What the ASF writer encodes: the streams of a Windows Media profile and their encoder
// settings (WMA2 audio, WMV2 video). The system profiles are a fixed table by index; custom
// profiles come from ".prx" files (ProfileFile.h).

#include <optional>
#include <string>

namespace platform::media {

struct AudioSettings {
    int bitRate = 128000; // bits per second
    int sampleRate = 44100;
    int channels = 2;
    bool operator==(const AudioSettings&) const = default;
};

struct VideoSettings {
    int bitRate = 256000; // bits per second
    int width = 320;
    int height = 240;
    int frameRateNum = 30;
    int frameRateDen = 1;
    bool operator==(const VideoSettings&) const = default;
};

struct WriterProfile {
    std::string name;
    std::optional<AudioSettings> audio;
    std::optional<VideoSettings> video;
    bool operator==(const WriterProfile&) const = default;
};

// The WMA2 encoder refuses lower audio rates; profiles asking for less are encoded at this.
inline constexpr int kLowestAudioBitRate = 24000;

inline constexpr int kSystemProfileCount = 27;

// The system profile with `index` 0..26. Throws std::out_of_range for any other index.
const WriterProfile& SystemProfile(int index);

} // namespace platform::media
