#include "ProfileFile.h"

#include "files/ReadFile.h"

#include "text/CaseFold.h"

#include <pugixml.hpp>

#include <climits>
#include <cstdlib>
#include <iterator>
#include <numeric>
#include <optional>

namespace platform::media {
namespace {

constexpr int kWma2FormatTag = 0x161;
constexpr long long kHundredNanosecondsPerSecond = 10'000'000;

[[noreturn]] void Reject(const std::string& why) { throw ProfileRejected(why, kProfileRejectedCode); }

// Profile files were written by several tools; attribute and element names are compared
// without regard to case.
pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view name) {
    for (auto attribute : node.attributes())
        if (platform::text::EqualsIgnoreCase(attribute.name(), name))
            return attribute;
    return {};
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (auto child : node.children())
        if (platform::text::EqualsIgnoreCase(child.name(), name))
            return child;
    return {};
}

long long Number(const pugi::xml_node& node, std::string_view name, long long fallback = 0) {
    const auto attribute = Attribute(node, name);
    if (!attribute)
        return fallback;
    char* end = nullptr;
    const auto text = attribute.value();
    const auto value = std::strtoll(text, &end, 10);
    return end == text ? fallback : value;
}

bool IsType(const pugi::xml_node& stream, std::string_view fourccHex) {
    return platform::text::ContainsIgnoreCase(Attribute(stream, "majortype").value(), fourccHex);
}

int StreamBitRate(const pugi::xml_node& stream, long long fallback) {
    const auto rate = Number(stream, "bitrate", fallback);
    if (rate <= 0 || rate > 100'000'000)
        Reject("stream without a usable bit rate");
    return static_cast<int>(rate);
}

AudioSettings ReadAudio(const pugi::xml_node& stream) {
    const auto format = Child(Child(stream, "wmmediatype"), "waveformatex");
    if (!format)
        Reject("audio stream without a wave format");
    if (Number(format, "wFormatTag") != kWma2FormatTag)
        Reject("audio codec cannot be encoded");
    AudioSettings audio;
    audio.channels = static_cast<int>(Number(format, "nChannels"));
    audio.sampleRate = static_cast<int>(Number(format, "nSamplesPerSec"));
    if (audio.channels < 1 || audio.channels > 2 || audio.sampleRate < 8000 || audio.sampleRate > 48000)
        Reject("audio format cannot be encoded");
    // A rate too large to count in bits is no usable rate.
    const long long bytesPerSecond = Number(format, "nAvgBytesPerSec");
    audio.bitRate = StreamBitRate(stream, bytesPerSecond >= 0 && bytesPerSecond <= LLONG_MAX / 8 ? bytesPerSecond * 8 : 0);
    if (audio.bitRate < kLowestAudioBitRate)
        audio.bitRate = kLowestAudioBitRate;
    return audio;
}

VideoSettings ReadVideo(const pugi::xml_node& stream) {
    const auto info = Child(Child(stream, "wmmediatype"), "videoinfoheader");
    const auto bitmap = Child(info, "bitmapinfoheader");
    if (!bitmap)
        Reject("video stream without a bitmap header");
    if (!platform::text::EqualsIgnoreCase(Attribute(bitmap, "biCompression").value(), "WMV2"))
        Reject("video codec cannot be encoded");
    VideoSettings video;
    video.width = static_cast<int>(Number(bitmap, "biWidth"));
    const long long height = Number(bitmap, "biHeight"); // negative: a top-down bitmap
    video.height = height == LLONG_MIN ? 0 : static_cast<int>(std::llabs(height));
    if (video.width < 16 || video.height < 16 || video.width > 4096 || video.height > 4096)
        Reject("video size cannot be encoded");
    const auto frameTime = Number(info, "AvgTimePerFrame");
    if (frameTime <= 0 || frameTime > kHundredNanosecondsPerSecond)
        Reject("video without a frame rate");
    const auto divisor = std::gcd(kHundredNanosecondsPerSecond, frameTime);
    video.frameRateNum = static_cast<int>(kHundredNanosecondsPerSecond / divisor);
    video.frameRateDen = static_cast<int>(frameTime / divisor);
    video.bitRate = StreamBitRate(stream, Number(info, "dwBitRate"));
    return video;
}

template <typename Settings>
void KeepHighest(std::optional<Settings>& kept, Settings candidate) {
    if (!kept || candidate.bitRate > kept->bitRate)
        kept = candidate;
}

} // namespace

WriterProfile ParseProfile(std::string_view bytes) {
    pugi::xml_document document;
    // The parser tells UTF-16 with or without a byte-order mark from 8-bit text by itself.
    const auto parsed = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                             pugi::encoding_auto);
    if (!parsed)
        Reject(std::string("not a profile: ") + parsed.description());
    const auto root = Child(document, "profile");
    if (!root)
        Reject("not a profile: no profile element");
    WriterProfile profile;
    profile.name = Attribute(root, "name").value();
    for (auto stream : root.children()) {
        if (!platform::text::EqualsIgnoreCase(stream.name(), "streamconfig"))
            continue;
        if (IsType(stream, "73647561")) // 'auds'
            KeepHighest(profile.audio, ReadAudio(stream));
        else if (IsType(stream, "73646976")) // 'vids'
            KeepHighest(profile.video, ReadVideo(stream));
        else
            Reject("stream type cannot be encoded");
    }
    if (!profile.audio && !profile.video)
        Reject("profile without streams");
    return profile;
}

WriterProfile LoadProfileFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw ProfileFileUnreadable("cannot open " + file.string());
    std::string bytes;
    try {
        bytes = files::ReadFileBytes(file);
    } catch (const std::system_error&) {
        throw ProfileFileUnreadable("cannot read " + file.string());
    }
    return ParseProfile(bytes);
}

} // namespace platform::media
