#include "MediaProbe.h"

#include "MediaProbeMapping.h"
#include "MediaProbeMp3.h"
#include "MediaProbeWav.h"
#include "media/MediaDiscoverer.h"

#include <stdexcept>

std::optional<EnumVid> ProbeFromHeaders(const std::filesystem::path& file) {
    MediaProbeHeaderFile header(file);
    if (!header.IsOpen())
        return std::nullopt;
    auto stream = ReadWavStream(header);
    if (!stream)
        stream = ReadMp3Stream(header);
    if (!stream)
        return std::nullopt;
    return MapStreams({*stream});
}

EnumVid ProbeWithDiscoverer(const std::filesystem::path& file) {
    platform::media::Discovery discovery;
    try {
        discovery = platform::media::DiscoverMediaFile(file);
    } catch (const std::runtime_error&) {
        // No discoverer to ask: the file counts as readable with nothing known about it.
        return {};
    }
    if (discovery.outcome != platform::media::DiscoveryOutcome::Described) {
        EnumVid details;
        details.VideoType = kProbeError;
        return details;
    }
    return MapStreams(discovery.streams);
}

EnumVid ProbeMediaFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        EnumVid details;
        details.VideoType = kProbeFileNotFound;
        return details;
    }
    try {
        if (auto details = ProbeFromHeaders(file))
            return *details;
    } catch (const std::exception&) {
        // Fall through: the discoverer judges a file the header readers choke on.
    }
    return ProbeWithDiscoverer(file);
}
