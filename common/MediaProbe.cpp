#include "MediaProbe.h"

#include "MediaProbeMapping.h"
#include "MediaProbeMp3.h"
#include "MediaProbeOutline.h"
#include "MediaProbeWav.h"
#include "media/MediaDiscoverer.h"

#include <cmath>
#include <stdexcept>

namespace {

EnumVid Failed(const char* status) {
    EnumVid details;
    details.VideoType = status;
    return details;
}

std::optional<EnumVid> AudioFromHeaders(MediaProbeHeaderFile& header) {
    const WavReading wave = ReadWavFile(header);
    if (wave.unreadable)
        return Failed(kProbeError);
    auto stream = wave.stream;
    if (!stream)
        stream = ReadMp3Stream(header);
    if (!stream)
        return std::nullopt;
    return MapStreams({*stream});
}

// What the path names, from one look at the file system; an error reads as nothing there.
std::filesystem::file_status StatusOf(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::status(file, error);
}

// The answer of `headers` when it gives one, else the discoverer's as `cut` takes it.
template <typename Headers, typename Cut>
EnumVid ProbeFirstFromHeaders(const std::filesystem::path& file, Headers headers, Cut cut) {
    const auto status = StatusOf(file);
    if (!std::filesystem::exists(status))
        return Failed(kProbeFileNotFound);
    // Opening a FIFO would wait for a writer, for ever; a folder or a device is no media file.
    if (!std::filesystem::is_regular_file(status))
        return Failed(kProbeError);
    try {
        if (auto details = headers(file))
            return *details;
    } catch (const std::exception&) {
        // Fall through: the discoverer judges a file the header readers choke on.
    }
    return cut(ProbeWithDiscoverer(file));
}

} // namespace

std::optional<EnumVid> ProbeFromHeaders(const std::filesystem::path& file) {
    MediaProbeHeaderFile header(file);
    if (!header.IsOpen())
        return std::nullopt;
    return AudioFromHeaders(header);
}

EnumVid OutlineOf(const EnumVid& details) {
    EnumVid outline;
    outline.VideoType = details.VideoType;
    outline.AudioType = details.AudioType;
    outline.Duration = details.Duration;
    return outline;
}

std::optional<EnumVid> OutlineFromHeaders(const std::filesystem::path& file) {
    MediaProbeHeaderFile header(file);
    if (!header.IsOpen())
        return std::nullopt;
    // Sound files first: they are most of a library, and no container starts like them.
    if (const auto details = AudioFromHeaders(header))
        return OutlineOf(*details);
    if (const auto outline = ReadContainerOutline(header)) {
        EnumVid details;
        if (outline->hasVideo)
            details.VideoType = "Video";
        if (outline->hasAudio)
            details.AudioType = "Audio";
        details.Duration = FormatDuration(static_cast<std::int64_t>(std::trunc(outline->lengthSeconds)));
        return details;
    }
    return std::nullopt;
}

EnumVid ProbeMediaOutline(const std::filesystem::path& file) {
    return ProbeFirstFromHeaders(file, OutlineFromHeaders, OutlineOf);
}

EnumVid ProbeWithDiscoverer(const std::filesystem::path& file) {
    platform::media::Discovery discovery;
    try {
        discovery = platform::media::DiscoverMediaFile(file);
    } catch (const std::runtime_error&) {
        // No discoverer to ask: the file counts as readable with nothing known about it.
        return {};
    }
    if (discovery.outcome != platform::media::DiscoveryOutcome::Described)
        return Failed(kProbeError);
    return MapStreams(discovery.streams);
}

EnumVid ProbeMediaFile(const std::filesystem::path& file) {
    return ProbeFirstFromHeaders(file, ProbeFromHeaders, [](const EnumVid& details) { return details; });
}
