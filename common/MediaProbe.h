#pragma once
// What a media file holds, as the media details the catalogues, the player and the stations
// use. Safe to call from any thread at the same time.

#include "EnumVid.h"

#include <filesystem>
#include <optional>

// The details of `file`: "FILE NOT FOUND" in VideoType when it does not exist, "ERROR" when
// it cannot be read as media. Plain PCM wave and MP3 files are read from their headers; every
// other file goes to the media discoverer. Never throws.
EnumVid ProbeMediaFile(const std::filesystem::path& file);

// The details from the header readers alone; nothing when the file is not one they take.
std::optional<EnumVid> ProbeFromHeaders(const std::filesystem::path& file);

// The details from the media discoverer alone (the file is known to exist).
EnumVid ProbeWithDiscoverer(const std::filesystem::path& file);
