#pragma once
// What the headers of the common video containers tell without decoding anything: which
// kinds of stream a file holds and how long it plays. Each container has its own reader; a
// reader that cannot tell all of it for a file gives nothing, and the file is left to the
// media discoverer. The readers trust no length in the file: every read is bounded, every
// size is checked against what was read, and nesting has a fixed depth.

#include "MediaProbeHeaderFile.h"

#include <optional>

struct MediaOutline {
    bool hasVideo = false;
    bool hasAudio = false;
    double lengthSeconds = 0;
};

std::optional<MediaOutline> ReadAsfOutline(MediaProbeHeaderFile& file);
std::optional<MediaOutline> ReadAviOutline(MediaProbeHeaderFile& file);
std::optional<MediaOutline> ReadMp4Outline(MediaProbeHeaderFile& file);
std::optional<MediaOutline> ReadMatroskaOutline(MediaProbeHeaderFile& file);
std::optional<MediaOutline> ReadMpegPsOutline(MediaProbeHeaderFile& file);
std::optional<MediaOutline> ReadMpegTsOutline(MediaProbeHeaderFile& file);

// The reader whose container the file's first bytes name; nothing when none takes it.
std::optional<MediaOutline> ReadContainerOutline(MediaProbeHeaderFile& file);
