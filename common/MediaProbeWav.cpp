#include "MediaProbeWav.h"

#include "MediaProbeBytes.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kHeadBytes = 4096;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

struct PcmFormat {
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t bytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bits;
};

std::optional<PcmFormat> ParseFmt(std::string_view body) {
    if (body.size() < 16 || Le16(body, 0) != 1) // integer PCM only
        return std::nullopt;
    const PcmFormat format{Le16(body, 2), Le32(body, 4), Le32(body, 8), Le16(body, 12), Le16(body, 14)};
    const bool usualWidth = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    if (!usualWidth || format.channels == 0 || format.rate == 0 ||
        format.blockAlign != format.channels * (format.bits / 8) ||
        format.bytesPerSecond != format.rate * format.blockAlign)
        return std::nullopt;
    return format;
}

platform::media::StreamRecord PcmStream(const PcmFormat& format, std::uint64_t bytes) {
    platform::media::StreamRecord stream;
    stream.majorType = platform::media::MajorType::Audio;
    stream.subtype = "PCM";
    stream.formatType = platform::media::FormatType::WaveFormatEx;
    stream.wave = platform::media::WaveFormat{1, format.rate, format.bits, format.channels};
    // Whole nanoseconds rounded up, as the discoverer's wave reader computes them, so that the
    // seconds cut from both agree.
    const auto nanoseconds =
        (static_cast<unsigned __int128>(bytes) * kNanosecondsPerSecond + format.bytesPerSecond - 1) /
        format.bytesPerSecond;
    stream.lengthSeconds = static_cast<double>(static_cast<std::uint64_t>(nanoseconds)) / kNanosecondsPerSecond;
    return stream;
}

// Does the whole file, `head`, stop within the twelve bytes that open every wave file?
bool EndsInRiffHeader(std::string_view head, std::uint64_t fileSize) {
    constexpr std::string_view kRiff("RIFF", 4);
    constexpr std::string_view kWave("WAVE", 4);
    if (fileSize >= 12 || head.size() != fileSize)
        return false;
    return head.substr(0, 4) == kRiff.substr(0, std::min<std::size_t>(head.size(), 4)) &&
           (head.size() <= 8 || head.substr(8) == kWave.substr(0, head.size() - 8));
}

} // namespace

WavReading ReadWavFile(MediaProbeHeaderFile& file) {
    const std::string head = file.Read(0, kHeadBytes);
    // A file cut short, however short, reads as the discoverer reads it, without starting it:
    // with no format yet it is no media file; with the format, a sound with what samples
    // there are, or none.
    const bool wholeFileRead = head.size() == file.Size();
    if (EndsInRiffHeader(head, file.Size()))
        return {std::nullopt, true};
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
        return {};
    std::optional<PcmFormat> format;
    std::size_t at = 12;
    for (;;) {
        if (at + 8 > head.size()) {
            if (!wholeFileRead)
                return {}; // more chunks than the head holds: left to the discoverer
            break; // the file ends here
        }
        const std::string_view id(head.data() + at, 4);
        const std::uint64_t size = Le32(head, at + 4);
        const std::uint64_t bodyStart = at + 8;
        if (id == "data") {
            if (!format || size == 0)
                return {};
            // A data size beyond the end of the file (a recording cut short) counts what is there.
            return {PcmStream(*format, std::min<std::uint64_t>(size, file.Size() - bodyStart)), false};
        }
        if (bodyStart + size > head.size()) {
            if (!wholeFileRead)
                return {};
            break; // the file ends inside this chunk
        }
        if (id == "fmt ") {
            format = ParseFmt(std::string_view(head).substr(bodyStart, size));
            if (!format)
                return {};
        }
        at = bodyStart + size + (size & 1);
    }
    if (!format)
        return {std::nullopt, true};
    return {PcmStream(*format, 0), false};
}
