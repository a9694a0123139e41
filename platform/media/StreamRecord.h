#pragma once
// What a media file holds, stream by stream, in neutral terms: the kind of stream, its
// subtype, the kind of format description and the values of that description. The system
// turns these records into its own media details; this layer knows nothing of those.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::media {

enum class MajorType {
    Audio,
    Video,
    AnalogAudio,
    AnalogVideo,
    Line21Data, // closed captions
    File,
    Interleaved,
    Lmrt,
    Midi,
    Mpeg2Pes,
    ScriptCommand,
    Stream,
    Text,
    Timecode,
    UrlStream,
    Other,
};

enum class FormatType {
    VideoInfo,
    VideoInfo2,
    WaveFormatEx,
    MpegVideo,
    Mpeg2Video,
    DvInfo,
    MpegStreams,
    DolbyAc3,
    Mpeg2Audio,
    DvdLpcmAudio,
    Other,
};

// A picture description: size, bits per pixel and compression code (0 for uncompressed RGB,
// else a four-character code, lowest byte first).
struct VideoFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    bool operator==(const VideoFormat&) const = default;
};

// A sound description in the terms of the classic wave format header.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t channels = 0;
    bool operator==(const WaveFormat&) const = default;
};

struct StreamRecord {
    MajorType majorType = MajorType::Other;
    // A well-known subtype by name ("PCM", "YUY2", "MPEG1AudioPayload", ...); empty when the
    // subtype is built from a code instead.
    std::string subtype;
    // The four-character code or wave format tag a subtype is built from, when it has no name.
    std::optional<std::uint32_t> subtypeCode;
    FormatType formatType = FormatType::Other;
    // The format values, present only when the stream carries such a description.
    std::optional<VideoFormat> video;
    std::optional<WaveFormat> wave;
    // Play length in seconds, when known.
    std::optional<double> lengthSeconds;
    bool operator==(const StreamRecord&) const = default;
};

enum class DiscoveryOutcome {
    Described, // the file was read; `streams` holds what it contains
    Refused,   // the file could not be read as media, or reading it failed or timed out
};

struct Discovery {
    DiscoveryOutcome outcome = DiscoveryOutcome::Refused;
    std::vector<StreamRecord> streams;
    std::string error; // the library's text when refused
};

// The four-character code of `text`, first character in the lowest byte.
constexpr std::uint32_t FourCC(const char (&text)[5]) noexcept {
    return std::uint32_t(std::uint8_t(text[0])) | (std::uint32_t(std::uint8_t(text[1])) << 8) |
           (std::uint32_t(std::uint8_t(text[2])) << 16) | (std::uint32_t(std::uint8_t(text[3])) << 24);
}

} // namespace platform::media
