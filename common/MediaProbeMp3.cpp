#include "MediaProbeMp3.h"

#include "MediaProbeBytes.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kFirstFramesBytes = 4096;
constexpr std::uint16_t kMpegLayer3Tag = 85;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

enum class MpegVersion { V1, V2, V25 };

struct FrameHeader {
    MpegVersion version;
    std::uint32_t bitrate; // bits per second
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t length; // bytes, padding included
    std::uint32_t samples;

    bool SameStream(const FrameHeader& other) const noexcept {
        return version == other.version && rate == other.rate && channels == other.channels;
    }
};

// Layer III only: the readers of other layers stay with the discoverer.
std::optional<FrameHeader> ParseFrameHeader(std::uint32_t h) {
    if ((h >> 21) != 0x7FF)
        return std::nullopt;
    const unsigned versionBits = (h >> 19) & 3;
    const unsigned layerBits = (h >> 17) & 3;
    const unsigned bitrateIndex = (h >> 12) & 15;
    const unsigned rateIndex = (h >> 10) & 3;
    const unsigned padding = (h >> 9) & 1;
    const unsigned mode = (h >> 6) & 3;
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::uint32_t kBitratesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::uint32_t kBitratesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr std::uint32_t kRatesV1[] = {44100, 48000, 32000};
    FrameHeader frame{};
    frame.version = versionBits == 3 ? MpegVersion::V1 : versionBits == 2 ? MpegVersion::V2 : MpegVersion::V25;
    const bool v1 = frame.version == MpegVersion::V1;
    frame.bitrate = (v1 ? kBitratesV1 : kBitratesV2)[bitrateIndex] * 1000;
    frame.rate = kRatesV1[rateIndex] / (v1 ? 1 : frame.version == MpegVersion::V2 ? 2 : 4);
    frame.channels = mode == 3 ? 1 : 2;
    frame.samples = v1 ? 1152 : 576;
    frame.length = frame.samples / 8 * frame.bitrate / frame.rate + padding;
    return frame;
}

// Size of an ID3v2 tag at the start of the file, footer included; 0 without one.
std::uint64_t LeadingTagSize(std::string_view head) {
    if (head.size() < 10 || head.compare(0, 3, "ID3") != 0)
        return 0;
    std::uint64_t size = 10;
    for (int i = 6; i < 10; ++i)
        size = (i == 6 ? 0 : size << 7) | (std::uint8_t(head[i]) & 0x7F);
    size += 10;
    if (std::uint8_t(head[5]) & 0x10)
        size += 10; // footer
    return size;
}

// Where a Xing or Info header sits in the first frame: after the side information.
std::size_t XingOffset(const FrameHeader& header) {
    const bool mono = header.channels == 1;
    if (header.version == MpegVersion::V1)
        return 4 + (mono ? 17 : 32);
    return 4 + (mono ? 9 : 17);
}

constexpr std::size_t kVbriOffset = 4 + 32;

bool HasVbrHeader(std::string_view frame, const FrameHeader& header) {
    const std::size_t xing = XingOffset(header);
    return (frame.size() >= xing + 4 &&
            (frame.compare(xing, 4, "Xing") == 0 || frame.compare(xing, 4, "Info") == 0)) ||
           (frame.size() >= kVbriOffset + 4 && frame.compare(kVbriOffset, 4, "VBRI") == 0);
}

// The frame count of the first frame's VBR header; nothing when it does not give one.
std::optional<std::uint32_t> VbrFrameCount(std::string_view frame, const FrameHeader& header) {
    const std::size_t xing = XingOffset(header);
    if (frame.size() >= xing + 12 &&
        (frame.compare(xing, 4, "Xing") == 0 || frame.compare(xing, 4, "Info") == 0)) {
        constexpr std::uint32_t kFramesFlag = 1;
        if (!(Be32(frame, xing + 4) & kFramesFlag))
            return std::nullopt;
        return Be32(frame, xing + 8);
    }
    if (frame.size() >= kVbriOffset + 18 && frame.compare(kVbriOffset, 4, "VBRI") == 0)
        return Be32(frame, kVbriOffset + 14);
    return std::nullopt;
}

// False when a frame of `window`, walked from `at` while whole frames follow, has another bit
// rate than `first`.
bool FramesKeepBitrate(std::string_view window, std::size_t at, const FrameHeader& first) {
    while (at + 4 <= window.size()) {
        const auto frame = ParseFrameHeader(Be32(window, at));
        if (!frame || !frame->SameStream(first))
            return true; // the end of the audio, or bytes that are no frame: nothing more to judge
        if (frame->bitrate != first.bitrate)
            return false;
        at += frame->length;
    }
    return true;
}

// Where two frames of the stream of `first` follow each other in `window`; nothing when none do.
std::optional<std::size_t> FindFrames(std::string_view window, const FrameHeader& first) {
    for (std::size_t at = 0; at + 4 <= window.size(); ++at) {
        const auto frame = ParseFrameHeader(Be32(window, at));
        if (!frame || !frame->SameStream(first) || at + frame->length + 4 > window.size())
            continue;
        const auto next = ParseFrameHeader(Be32(window, at + frame->length));
        if (next && next->SameStream(first))
            return at;
    }
    return std::nullopt;
}

// A file without a VBR header is timed by its first frame's bit rate, which only holds when
// every frame has it: the frames at the start and a run of frames at a few places further on
// are compared with the first.
bool LooksConstantBitrate(MediaProbeHeaderFile& file, std::string_view head, std::uint64_t audioStart,
                          std::uint64_t audioEnd, const FrameHeader& first) {
    if (!FramesKeepBitrate(head, 0, first))
        return false;
    for (const std::uint64_t quarter : {1, 2, 3}) {
        const std::string window = file.Read(audioStart + (audioEnd - audioStart) * quarter / 4, kFirstFramesBytes);
        const auto at = FindFrames(window, first);
        if (at && !FramesKeepBitrate(window, *at, first))
            return false;
    }
    return true;
}

// The longest layer III frame: 320 kbit/s at 32 kHz, or 160 kbit/s at 8 kHz, and a padding byte.
constexpr std::size_t kLongestFrameBytes = 1441;
constexpr std::size_t kCountingChunkBytes = 64 * 1024;

// The frames of the stream of `first` between `audioStart` and `audioEnd`, walked header by
// header; bytes that are no frame are skipped up to the next two frames in a row.
std::uint64_t CountFrames(MediaProbeHeaderFile& file, std::uint64_t audioStart, std::uint64_t audioEnd,
                          const FrameHeader& first) {
    std::uint64_t count = 0;
    std::uint64_t at = audioStart;
    while (at + 4 <= audioEnd) {
        const std::string window = file.Read(at, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                     kCountingChunkBytes, audioEnd - at)));
        if (window.size() < 4)
            break;
        std::size_t pos = 0;
        while (pos + 4 <= window.size()) {
            const auto frame = ParseFrameHeader(Be32(window, pos));
            if (frame && frame->SameStream(first)) {
                ++count;
                pos += frame->length;
                continue;
            }
            const auto next = FindFrames(std::string_view(window).substr(pos), first);
            if (!next)
                break;
            pos += *next;
        }
        if (pos + 4 <= window.size()) {
            // No two frames follow each other in the rest of this window: look further on, with
            // enough overlap that a frame pair across the window's end is still found.
            if (at + window.size() >= audioEnd)
                break;
            pos = std::max(pos + 1, window.size() - std::min(window.size() - 1, kLongestFrameBytes + 4));
        }
        at += pos;
    }
    return count;
}

// Whole nanoseconds, rounded down, so that the seconds cut from them match the discoverer's
// own arithmetic to the last digit.
std::uint64_t FramesDuration(std::uint64_t frames, const FrameHeader& first) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(frames) * first.samples *
                                      kNanosecondsPerSecond / first.rate);
}

} // namespace

std::optional<platform::media::StreamRecord> ReadMp3Stream(MediaProbeHeaderFile& file) {
    const std::uint64_t audioStart = LeadingTagSize(file.Read(0, 10));
    const std::string frames = file.Read(audioStart, kFirstFramesBytes);
    if (frames.size() < 4)
        return std::nullopt;
    const auto first = ParseFrameHeader(Be32(frames, 0));
    if (!first || first->length + 4 > frames.size())
        return std::nullopt;
    // A second frame right after the first tells an MP3 from bytes that look like a header.
    const auto second = ParseFrameHeader(Be32(frames, first->length));
    if (!second || !second->SameStream(*first))
        return std::nullopt;

    std::uint64_t audioEnd = file.Size();
    if (audioEnd >= audioStart + 128 && file.Read(audioEnd - 128, 3) == "TAG")
        audioEnd -= 128;

    // Whole nanoseconds, rounded down, as in FramesDuration.
    const std::string_view firstFrame = std::string_view(frames).substr(0, first->length);
    std::uint64_t nanoseconds = 0;
    if (HasVbrHeader(firstFrame, *first)) {
        // Without a frame count in it the frames are counted; the header's own frame holds no sound.
        const auto count = VbrFrameCount(firstFrame, *first);
        nanoseconds = FramesDuration(count ? *count : CountFrames(file, audioStart, audioEnd, *first) - 1, *first);
    } else if (LooksConstantBitrate(file, frames, audioStart, audioEnd, *first)) {
        nanoseconds = static_cast<std::uint64_t>(static_cast<unsigned __int128>(audioEnd - audioStart) * 8 *
                                                 kNanosecondsPerSecond / first->bitrate);
    } else {
        // A VBR file without a frame count: the discoverer would only estimate its length from
        // the frames it happened to read before being asked, so the frames are counted here.
        nanoseconds = FramesDuration(CountFrames(file, audioStart, audioEnd, *first), *first);
    }

    platform::media::StreamRecord stream;
    stream.majorType = platform::media::MajorType::Audio;
    stream.subtypeCode = kMpegLayer3Tag;
    stream.formatType = platform::media::FormatType::WaveFormatEx;
    stream.wave = platform::media::WaveFormat{kMpegLayer3Tag, first->rate, 0, first->channels};
    stream.lengthSeconds = static_cast<double>(nanoseconds) / kNanosecondsPerSecond;
    return stream;
}
