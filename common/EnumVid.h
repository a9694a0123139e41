#pragma once
// What the media probe learnt about a file, as the texts the catalogues, the player and the
// stations use. Every stream writes the fields its kind calls for, so the record describes
// the file as a whole; untouched fields stay empty.

#include <string>

struct EnumVid {
    std::string StreamType;
    std::string StreamSubType;
    std::string VideoType; // "Video", or "FILE NOT FOUND" / "ERROR" when the probe failed
    std::string VideoSubType;
    std::string Duration;
    std::string VideoFourCC;
    std::string VideoWidth;
    std::string VideoHeight;
    std::string VideoBitCount;
    std::string VideoCodec;
    std::string AudioType;
    std::string AudioSubType;
    std::string AudioFormat;
    std::string Reserved;
    std::string SamplesPerSec;
    std::string BitsPerSecond;
    std::string Channels;
    std::string MpegWidth;
    std::string MpegHeight;
    std::string MpegBitCount;
    std::string MpegFourCC;
    std::string Mpeg2Width;
    std::string Mpeg2Height;
    std::string Mpeg2BitCount;
    std::string Mpeg2FourCC;
    std::string FormatName;

    bool operator==(const EnumVid&) const = default;
};

inline constexpr const char* kProbeFileNotFound = "FILE NOT FOUND";
inline constexpr const char* kProbeError = "ERROR";
