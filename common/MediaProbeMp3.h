#pragma once
// MPEG audio layer III files read from their frame headers, so that a scan need not start a
// media pipeline for them. Constant bit rate files and files whose first frame carries a Xing,
// Info or VBRI header with the frame count give a record equal to the one the media discoverer
// gives; variable bit rate files without a frame count have their frames counted, where the
// discoverer would only estimate.

#include "MediaProbeHeaderFile.h"
#include "media/StreamRecord.h"

#include <optional>

// The stream of an MP3 file (an ID3v2 tag before the audio and an ID3v1 tag after it are
// allowed); nothing for any other file, which is then left to the discoverer.
std::optional<platform::media::StreamRecord> ReadMp3Stream(MediaProbeHeaderFile& file);
