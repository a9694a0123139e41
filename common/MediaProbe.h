#pragma once
// What a media file holds, as the media details the catalogues, the player and the stations
// use. Safe to call from any thread at the same time.

#include "EnumVid.h"

#include <filesystem>
#include <optional>

// The details of `file`: "FILE NOT FOUND" in VideoType when it does not exist, "ERROR" when
// it cannot be read as media (a FIFO, folder or device is that, and never opened). Plain PCM wave
// files, also those cut short anywhere, and MP3 files are read from their headers; every other
// file goes to the media discoverer. Never throws.
EnumVid ProbeMediaFile(const std::filesystem::path& file);

// The details from the header readers alone; nothing when the file is not one they take.
std::optional<EnumVid> ProbeFromHeaders(const std::filesystem::path& file);

// The details from the media discoverer alone (the file is known to exist).
EnumVid ProbeWithDiscoverer(const std::filesystem::path& file);

// The part of the details a catalogue row takes: VideoType (with the failure marks of
// ProbeMediaFile), AudioType and Duration; the other fields stay empty. Besides wave and MP3
// files, the common video containers are read from their headers (ASF, AVI, MP4/QuickTime,
// Matroska/WebM, MPEG program and transport streams), so that a scan rarely needs the
// discoverer, which takes the rest. Safe on any thread; never throws.
EnumVid ProbeMediaOutline(const std::filesystem::path& file);

// The outline from the header readers alone; nothing when they cannot tell all of it.
std::optional<EnumVid> OutlineFromHeaders(const std::filesystem::path& file);

// `details` cut to the fields of an outline.
EnumVid OutlineOf(const EnumVid& details);
