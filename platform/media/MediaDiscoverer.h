#pragma once
// Asks GStreamer what a media file holds, synchronously and with a time-out.

#include "media/StreamRecord.h"

#include <chrono>
#include <filesystem>

namespace platform::media {

inline constexpr std::chrono::milliseconds kDefaultDiscoveryTimeout{10'000};

// The streams of `file` as neutral records, in the order the file presents them. Pictures
// that a file carries as cover art are not reported. Safe to call from any thread at the
// same time: every call uses a discoverer of its own. Throws std::runtime_error only when
// GStreamer itself cannot be set up; a file it cannot read is a Refused result.
Discovery DiscoverMediaFile(const std::filesystem::path& file,
                            std::chrono::milliseconds timeout = kDefaultDiscoveryTimeout);

} // namespace platform::media
