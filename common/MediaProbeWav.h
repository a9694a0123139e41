#pragma once
// Plain PCM wave files read from their header, so that a scan need not start a media
// pipeline for them. The record equals the one the media discoverer gives for the same file.

#include "MediaProbeHeaderFile.h"
#include "media/StreamRecord.h"

#include <optional>

// The stream of a RIFF WAVE file holding 8, 16, 24 or 32-bit integer PCM; nothing for any
// other file, which is then left to the discoverer.
std::optional<platform::media::StreamRecord> ReadWavStream(MediaProbeHeaderFile& file);
