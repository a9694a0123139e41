#pragma once
// Plain PCM wave files read from their header, so that a scan need not start a media
// pipeline for them. The record equals the one the media discoverer gives for the same file.

#include "MediaProbeHeaderFile.h"
#include "media/StreamRecord.h"

#include <optional>

// What the header of a RIFF WAVE file holding 8, 16, 24 or 32-bit integer PCM tells: its
// stream, or that it is no media file (cut short before its format). Neither for any other
// file, which is then left to the discoverer.
struct WavReading {
    std::optional<platform::media::StreamRecord> stream;
    bool unreadable = false;
};

WavReading ReadWavFile(MediaProbeHeaderFile& file);
