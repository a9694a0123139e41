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

} // namespace

std::optional<platform::media::StreamRecord> ReadWavStream(MediaProbeHeaderFile& file) {
    const std::string head = file.Read(0, kHeadBytes);
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    std::optional<PcmFormat> format;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        const std::string_view id(head.data() + at, 4);
        const std::uint64_t size = Le32(head, at + 4);
        const std::uint64_t bodyStart = at + 8;
        if (id == "fmt ") {
            if (bodyStart + size > head.size())
                return std::nullopt;
            format = ParseFmt(std::string_view(head).substr(bodyStart, size));
            if (!format)
                return std::nullopt;
        } else if (id == "data") {
            if (!format || size == 0)
                return std::nullopt;
            // A data size beyond the end of the file (a recording cut short) counts what is there.
            const std::uint64_t present = std::min<std::uint64_t>(size, file.Size() - bodyStart);
            platform::media::StreamRecord stream;
            stream.majorType = platform::media::MajorType::Audio;
            stream.subtype = "PCM";
            stream.formatType = platform::media::FormatType::WaveFormatEx;
            stream.wave = platform::media::WaveFormat{1, format->rate, format->bits, format->channels};
            // Whole nanoseconds rounded up, as the discoverer's wave reader computes them, so
            // that the seconds cut from both agree.
            const auto nanoseconds = (static_cast<unsigned __int128>(present) * kNanosecondsPerSecond +
                                      format->bytesPerSecond - 1) / format->bytesPerSecond;
            stream.lengthSeconds = static_cast<double>(static_cast<std::uint64_t>(nanoseconds)) /
                                   kNanosecondsPerSecond;
            return stream;
        }
        at = bodyStart + size + (size & 1);
    }
    return std::nullopt;
}
