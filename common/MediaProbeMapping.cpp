#include "MediaProbeMapping.h"

#include "CodecNames.h"

#include <cmath>
#include <cstdio>
#include <string_view>

using platform::media::FormatType;
using platform::media::MajorType;
using platform::media::StreamRecord;

namespace {

// Which field of the details a subtype's name goes into.
enum class SubtypeField { Video, Audio, Stream };

struct NamedSubtype {
    std::string_view key; // the subtype's well-known name
    SubtypeField field;
    std::string_view text;
};

constexpr std::string_view kVideoSubtypes[] = {
    "CLPL", "YUYV", "IYUV", "YVU9", "Y411", "Y41P", "YUY2", "YVYU", "UYVY", "Y211", "YV12",
    "CLJR", "IF09", "CPLA", "MJPG", "TVMJ", "WAKE", "CFCC", "IJPG", "Plum", "DVCS", "DVSD",
    "MDVF", "RGB1", "RGB4", "RGB8", "RGB565", "RGB555", "RGB24", "RGB32", "ARGB32", "Overlay",
    "MPEG1Packet", "MPEG1Payload", "MPEG1System", "MPEG1VideoCD", "MPEG1Video", "Avi", "Asf",
    "QTMovie", "QTRpza", "QTSmc", "QTRle", "QTJpeg", "dvhd", "dvsl", "DssVideo", "VPVideo",
    "VPVBI", "AnalogVideo_NTSC_M", "AnalogVideo_PAL_B", "AnalogVideo_PAL_D",
    "AnalogVideo_PAL_G", "AnalogVideo_PAL_H", "AnalogVideo_PAL_I", "AnalogVideo_PAL_M",
    "AnalogVideo_PAL_N", "AnalogVideo_PAL_N_COMBO", "AnalogVideo_SECAM_B",
    "AnalogVideo_SECAM_D", "AnalogVideo_SECAM_G", "AnalogVideo_SECAM_H", "AnalogVideo_SECAM_K",
    "AnalogVideo_SECAM_K1", "AnalogVideo_SECAM_L", "MPEG2_VIDEO", "MPEG2_PROGRAM",
    "MPEG2_TRANSPORT", "DVD_SUBPICTURE"};

constexpr std::string_view kAudioSubtypes[] = {
    "MPEG1AudioPayload", "MPEG1Audio", "PCMAudio_Obsolete", "PCM", "WAVE", "AU", "AIFF",
    "DRM_Audio", "DOLBY_AC3_SPDIF", "RAW_SPORT", "SPDIF_TAG_241h", "DssAudio", "MPEG2_AUDIO",
    "DOLBY_AC3", "DVD_LPCM_AUDIO", "DTS", "SDDS"};

// Subtypes whose name differs from the text written for them.
constexpr NamedSubtype kRenamedSubtypes[] = {
    {"dvsd", SubtypeField::Video, "dvsd_"}, // the lower-case DV subtype; "DVSD" is another
    {"Line21_BytePair", SubtypeField::Stream, "Line21_BytePair"},
    {"Line21_GOPPacket", SubtypeField::Stream, "Line21_GOPPacket"},
    {"Line21_VBIRawData", SubtypeField::Stream, "Line21_VBIRawData"},
    {"IEEE_FLOAT", SubtypeField::Stream, "IEEE_FLOAT"},
    {"DVD_NAVIGATION_PCI", SubtypeField::Stream, "PCI"},
    {"DVD_NAVIGATION_DSI", SubtypeField::Stream, "DSI"},
    {"DVD_NAVIGATION_PROVIDER", SubtypeField::Stream, "PROVIDER"},
};

struct CodedSubtype {
    std::uint32_t code;
    SubtypeField field;
    std::string_view text;
};

constexpr CodedSubtype kCodedSubtypes[] = {
    {platform::media::FourCC("MP42"), SubtypeField::Video, "MS-MPEG4"},
    {platform::media::FourCC("DIVX"), SubtypeField::Video, "DIVX"},
    {117, SubtypeField::Audio, "VOXWARE_MetaSound"},
};

struct WaveTag {
    std::uint16_t tag;
    std::string_view name;
};

constexpr WaveTag kWaveTags[] = {
    {1, "PCM"},
    {2, "ADPCM"},
    {3, "IEEE_FLOAT"},
    {5, "IBM_CVSD"},
    {6, "ALAW"},
    {7, "MULAW"},
    {16, "OKI_ADPCM"},
    {17, "DVI_ADPCM"},
    {18, "MEDIASPACE_ADPCM"},
    {19, "SIERRA_ADPCM"},
    {20, "G723_ADPCM"},
    {21, "DIGISTD"},
    {22, "DIGIFIX"},
    {23, "DIALOGIC_OKI_ADPCM"},
    {24, "MEDIAVISION_ADPCM"},
    {32, "YAMAHA_ADPCM"},
    {33, "SONARC"},
    {34, "DSPGROUP_TRUESPEECH"},
    {35, "ECHOSC1"},
    {36, "AUDIOFILE_AF36"},
    {37, "APTX"},
    {38, "AUDIOFILE_AF10"},
    {48, "DOLBY_AC2"},
    {49, "GSM610"},
    {50, "MSNAUDIO"},
    {51, "ANTEX_ADPCME"},
    {52, "CONTROL_RES_VQLPC"},
    {53, "DIGIREAL"},
    {54, "DIGIADPCM"},
    {55, "CONTROL_RES_CR10"},
    {56, "NMS_VBXADPCM"},
    {57, "CS_IMAADPCM"},
    {58, "ECHOSC3"},
    {59, "ROCKWELL_ADPCM"},
    {60, "ROCKWELL_DIGITALK"},
    {61, "XEBEC"},
    {64, "G721_ADPCM"},
    {65, "G728_CELP"},
    {80, "MPEG"},
    {85, "MPEGLAYER3"},
    {96, "CIRRUS"},
    {97, "ESPCM"},
    {98, "VOXWARE"},
    {99, "CANOPUS_ATRAC"},
    {100, "G726_ADPCM"},
    {101, "G722_ADPCM"},
    {102, "DSAT"},
    {103, "DSAT_DISPLAY"},
    {117, "VOXWARE"},
    {128, "SOFTSOUND"},
    {256, "RHETOREX_ADPCM"},
    {512, "CREATIVE_ADPCM"},
    {514, "CREATIVE_FASTSPEECH8"},
    {515, "CREATIVE_FASTSPEECH10"},
    {544, "QUARTERDECK"},
    {768, "FM_TOWNS_SND"},
    {1024, "BTV_DIGITAL"},
    {4096, "OLIGSM"},
    {4097, "OLIADPCM"},
    {4098, "OLICELP"},
    {4099, "OLISBC"},
    {4100, "OLIOPR"},
    {4352, "LH_CODEC"},
    {5120, "NORRIS"},
};

std::string Decimal(std::uint64_t value) { return std::to_string(value); }

std::string* FieldFor(EnumVid& details, SubtypeField field) {
    switch (field) {
    case SubtypeField::Video:
        return &details.VideoSubType;
    case SubtypeField::Audio:
        return &details.AudioSubType;
    case SubtypeField::Stream:
        break;
    }
    return &details.StreamSubType;
}

void ApplyMajorType(EnumVid& details, MajorType type) {
    switch (type) {
    case MajorType::AnalogAudio: details.AudioType = "AnalogAudio"; return;
    case MajorType::AnalogVideo: details.AudioType = "Analogvideo"; return;
    case MajorType::Audio: details.AudioType = "Audio"; return;
    case MajorType::Line21Data: details.AudioType = "AUXLine21Data"; return;
    case MajorType::File: details.StreamType = "File"; return;
    case MajorType::Interleaved: details.StreamType = "Interleaved"; return;
    case MajorType::Lmrt: details.StreamType = "LMRT"; return;
    case MajorType::Midi: details.StreamType = "Midi"; return;
    case MajorType::Mpeg2Pes: details.StreamType = "MPEG2_PES"; return;
    case MajorType::ScriptCommand: details.StreamType = "ScriptCommand"; return;
    case MajorType::Stream: details.StreamType = "Stream"; return;
    case MajorType::Text: details.StreamType = "Text"; return;
    case MajorType::Timecode: details.StreamType = "Timecode"; return;
    case MajorType::UrlStream: details.StreamType = "URL_STREAM"; return;
    case MajorType::Video: details.VideoType = "Video"; return;
    case MajorType::Other: break;
    }
    details.StreamType = "Unknown";
}

void ApplySubtype(EnumVid& details, const StreamRecord& stream) {
    if (!stream.subtype.empty()) {
        for (const auto name : kVideoSubtypes) {
            if (name == stream.subtype) {
                details.VideoSubType = name;
                return;
            }
        }
        for (const auto name : kAudioSubtypes) {
            if (name == stream.subtype) {
                details.AudioSubType = name;
                return;
            }
        }
        for (const auto& entry : kRenamedSubtypes) {
            if (entry.key == stream.subtype) {
                *FieldFor(details, entry.field) = entry.text;
                return;
            }
        }
    } else if (stream.subtypeCode) {
        for (const auto& entry : kCodedSubtypes) {
            if (entry.code == *stream.subtypeCode) {
                *FieldFor(details, entry.field) = entry.text;
                return;
            }
        }
    }
    details.StreamSubType = "UnKnown ";
}

void ApplyFormat(EnumVid& details, const StreamRecord& stream) {
    const auto& video = stream.video;
    const auto& wave = stream.wave;
    switch (stream.formatType) {
    case FormatType::VideoInfo:
    case FormatType::VideoInfo2:
        if (video) {
            details.VideoWidth = Decimal(video->width);
            details.VideoHeight = Decimal(video->height);
            details.VideoBitCount = Decimal(video->bitCount);
            details.VideoFourCC = CompressionCodeText(video->compression);
            details.VideoCodec = CodecName(details.VideoFourCC);
        }
        return;
    case FormatType::WaveFormatEx:
        if (wave) {
            details.AudioFormat = WaveFormatTagName(wave->formatTag);
            details.SamplesPerSec = Decimal(wave->samplesPerSec);
            details.BitsPerSecond = Decimal(std::uint64_t{wave->bitsPerSample} * wave->samplesPerSec);
            details.Channels = Decimal(wave->channels);
        }
        return;
    case FormatType::MpegVideo:
        if (video) {
            details.MpegWidth = Decimal(video->width);
            details.MpegHeight = Decimal(video->height);
            details.MpegBitCount = Decimal(video->bitCount);
            details.MpegFourCC = CompressionCodeText(video->compression);
        }
        return;
    case FormatType::Mpeg2Video:
        if (video) {
            details.Mpeg2Width = Decimal(video->width);
            details.Mpeg2Height = Decimal(video->height);
            details.Mpeg2BitCount = Decimal(video->bitCount);
            details.Mpeg2FourCC = CompressionCodeText(video->compression);
        }
        return;
    case FormatType::DvInfo: details.FormatName = "DvInfo"; return;
    case FormatType::MpegStreams: details.FormatName = "MPEGStreams"; return;
    case FormatType::DolbyAc3: details.FormatName = "DolbyAC3"; return;
    case FormatType::Mpeg2Audio: details.FormatName = "MPEG2Audio"; return;
    case FormatType::DvdLpcmAudio: details.FormatName = "DVD_LPCMAudio"; return;
    case FormatType::Other: break;
    }
    details.FormatName = "Unknown";
}

} // namespace

std::string FormatDuration(std::int64_t seconds) {
    const std::int64_t minutes = seconds / 60;
    const std::int64_t hours = minutes / 60;
    char text[64];
    if (hours == 0)
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes % 60), static_cast<long long>(seconds % 60));
    return text;
}

std::string CompressionCodeText(std::uint32_t code) {
    switch (code) {
    case 0: return "RGB";
    case 1: return "RLE8";
    case 2: return "RLE4";
    case 3: return "BITFIELDS";
    }
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

std::string WaveFormatTagName(std::uint16_t tag) {
    for (const auto& entry : kWaveTags) {
        if (entry.tag == tag)
            return std::string(entry.name);
    }
    return "Unknown";
}

void ApplyStream(EnumVid& details, const StreamRecord& stream) {
    if (stream.lengthSeconds)
        details.Duration = FormatDuration(static_cast<std::int64_t>(std::trunc(*stream.lengthSeconds)));
    ApplyMajorType(details, stream.majorType);
    ApplySubtype(details, stream);
    ApplyFormat(details, stream);
}

EnumVid MapStreams(const std::vector<StreamRecord>& streams) {
    EnumVid details;
    for (const auto& stream : streams)
        ApplyStream(details, stream);
    return details;
}
