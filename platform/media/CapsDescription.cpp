#include "media/CapsDescription.h"

#include <gst/audio/audio.h>

#include <array>
#include <utility>
#include <string_view>

namespace platform::media {
namespace {

int IntField(const GstStructure* s, const char* name, int fallback = 0) {
    int value = fallback;
    gst_structure_get_int(s, name, &value);
    return value;
}

std::string_view StringField(const GstStructure* s, const char* name) {
    const char* value = gst_structure_get_string(s, name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

std::uint32_t FourCCOf(std::string_view text) {
    if (text.size() != 4)
        return 0;
    char code[5] = {text[0], text[1], text[2], text[3], 0};
    return FourCC(code);
}

struct RawVideoFormat {
    std::string_view format; // GStreamer's name
    std::string_view subtype;
    std::uint32_t compression;
    std::uint16_t bitCount;
};

constexpr std::array kRawVideoFormats = {
    RawVideoFormat{"BGR", "RGB24", 0, 24},
    RawVideoFormat{"RGB", "RGB24", 0, 24},
    RawVideoFormat{"BGRx", "RGB32", 0, 32},
    RawVideoFormat{"xRGB", "RGB32", 0, 32},
    RawVideoFormat{"RGBx", "RGB32", 0, 32},
    RawVideoFormat{"xBGR", "RGB32", 0, 32},
    RawVideoFormat{"BGRA", "ARGB32", 0, 32},
    RawVideoFormat{"ARGB", "ARGB32", 0, 32},
    RawVideoFormat{"RGBA", "ARGB32", 0, 32},
    RawVideoFormat{"ABGR", "ARGB32", 0, 32},
    RawVideoFormat{"RGB16", "RGB565", 3, 16},
    RawVideoFormat{"BGR16", "RGB565", 3, 16},
    RawVideoFormat{"RGB15", "RGB555", 0, 16},
    RawVideoFormat{"BGR15", "RGB555", 0, 16},
    RawVideoFormat{"RGB8P", "RGB8", 0, 8},
    RawVideoFormat{"YUY2", "YUY2", FourCC("YUY2"), 16},
    RawVideoFormat{"UYVY", "UYVY", FourCC("UYVY"), 16},
    RawVideoFormat{"YVYU", "YVYU", FourCC("YVYU"), 16},
    RawVideoFormat{"YV12", "YV12", FourCC("YV12"), 12},
    RawVideoFormat{"I420", "IYUV", FourCC("IYUV"), 12},
    RawVideoFormat{"YVU9", "YVU9", FourCC("YVU9"), 9},
    RawVideoFormat{"Y41B", "", FourCC("Y41B"), 12},
    RawVideoFormat{"NV12", "", FourCC("NV12"), 12},
    RawVideoFormat{"GRAY8", "", FourCC("Y800"), 8},
};

// Compressed video: caps name, the version field that tells variants apart (or none), its
// value, the compression code and the subtype name when the subtype has one.
struct CodedVideo {
    std::string_view caps;
    const char* versionField;
    int version;
    std::uint32_t compression;
    std::string_view subtype;
};

constexpr std::array kCodedVideo = {
    CodedVideo{"video/x-h264", nullptr, 0, FourCC("H264"), ""},
    CodedVideo{"video/x-h265", nullptr, 0, FourCC("HEVC"), ""},
    CodedVideo{"video/x-xvid", nullptr, 0, FourCC("XVID"), ""},
    CodedVideo{"video/x-divx", "divxversion", 3, FourCC("DIV3"), ""},
    CodedVideo{"video/x-divx", "divxversion", 4, FourCC("DIVX"), ""},
    CodedVideo{"video/x-divx", "divxversion", 5, FourCC("DX50"), ""},
    CodedVideo{"video/x-msmpeg", "msmpegversion", 41, FourCC("MPG4"), ""},
    CodedVideo{"video/x-msmpeg", "msmpegversion", 42, FourCC("MP42"), ""},
    CodedVideo{"video/x-msmpeg", "msmpegversion", 43, FourCC("MP43"), ""},
    CodedVideo{"video/x-wmv", "wmvversion", 1, FourCC("WMV1"), ""},
    CodedVideo{"video/x-wmv", "wmvversion", 2, FourCC("WMV2"), ""},
    CodedVideo{"video/x-wmv", "wmvversion", 3, FourCC("WMV3"), ""},
    CodedVideo{"video/x-svq", "svqversion", 1, FourCC("SVQ1"), ""},
    CodedVideo{"video/x-svq", "svqversion", 3, FourCC("SVQ3"), ""},
    CodedVideo{"video/x-indeo", "indeoversion", 3, FourCC("IV32"), ""},
    CodedVideo{"video/x-indeo", "indeoversion", 4, FourCC("IV41"), ""},
    CodedVideo{"video/x-indeo", "indeoversion", 5, FourCC("IV50"), ""},
    CodedVideo{"video/x-msvideocodec", nullptr, 0, FourCC("CRAM"), ""},
    CodedVideo{"video/x-vp8", nullptr, 0, FourCC("VP80"), ""},
    CodedVideo{"video/x-vp9", nullptr, 0, FourCC("VP90"), ""},
    CodedVideo{"video/x-av1", nullptr, 0, FourCC("AV01"), ""},
    CodedVideo{"video/x-theora", nullptr, 0, FourCC("THEO"), ""},
    CodedVideo{"video/x-h263", nullptr, 0, FourCC("H263"), ""},
    CodedVideo{"video/x-flash-video", nullptr, 0, FourCC("FLV1"), ""},
    CodedVideo{"video/x-huffyuv", nullptr, 0, FourCC("HFYU"), ""},
    CodedVideo{"video/x-cinepak", nullptr, 0, FourCC("cvid"), ""},
    CodedVideo{"video/x-dv", nullptr, 0, FourCC("dvsd"), "dvsd"},
    CodedVideo{"image/jpeg", nullptr, 0, FourCC("MJPG"), "MJPG"},
    CodedVideo{"video/mpeg", "mpegversion", 4, FourCC("FMP4"), ""},
};

// Compressed audio: caps name, distinguishing field and value, wave format tag, bits per
// sample as the classic header gives them, and the subtype name when it has one.
struct CodedAudio {
    std::string_view caps;
    const char* field;
    int value;
    std::uint16_t formatTag;
    std::uint16_t bitsPerSample;
    std::string_view subtype;
};

constexpr std::array kCodedAudio = {
    CodedAudio{"audio/mpeg", "layer", 1, 80, 0, "MPEG1AudioPayload"},
    CodedAudio{"audio/mpeg", "layer", 2, 80, 0, "MPEG1AudioPayload"},
    CodedAudio{"audio/mpeg", "layer", 3, 85, 0, ""},
    CodedAudio{"audio/mpeg", "mpegversion", 2, 255, 0, ""}, // AAC
    CodedAudio{"audio/mpeg", "mpegversion", 4, 255, 0, ""},
    CodedAudio{"audio/x-alaw", nullptr, 0, 6, 8, ""},
    CodedAudio{"audio/x-mulaw", nullptr, 0, 7, 8, ""},
    CodedAudio{"audio/x-gsm", nullptr, 0, 49, 0, ""},
    CodedAudio{"audio/x-true-speech", nullptr, 0, 34, 0, ""},
    CodedAudio{"audio/x-wma", "wmaversion", 1, 0x160, 0, ""},
    CodedAudio{"audio/x-wma", "wmaversion", 2, 0x161, 0, ""},
    CodedAudio{"audio/x-wma", "wmaversion", 3, 0x162, 0, ""},
    CodedAudio{"audio/x-ac3", nullptr, 0, 0x2000, 0, "DOLBY_AC3"},
    CodedAudio{"audio/ac3", nullptr, 0, 0x2000, 0, "DOLBY_AC3"},
    CodedAudio{"audio/x-dts", nullptr, 0, 0x2001, 0, "DTS"},
    CodedAudio{"audio/x-flac", nullptr, 0, 0xF1AC, 0, ""},
};

bool FieldMatches(const GstStructure* s, const char* field, int value) {
    return field == nullptr || IntField(s, field, -1) == value;
}

StreamRecord DescribeRawAudio(const GstStructure* s) {
    StreamRecord record;
    record.majorType = MajorType::Audio;
    record.formatType = FormatType::WaveFormatEx;
    WaveFormat wave;
    const std::string_view formatName = StringField(s, "format");
    const GstAudioFormat format = gst_audio_format_from_string(std::string(formatName).c_str());
    const GstAudioFormatInfo* info =
        format != GST_AUDIO_FORMAT_UNKNOWN ? gst_audio_format_get_info(format) : nullptr;
    const bool isFloat = info != nullptr && GST_AUDIO_FORMAT_INFO_IS_FLOAT(info);
    record.subtype = isFloat ? "IEEE_FLOAT" : "PCM";
    wave.formatTag = isFloat ? 3 : 1;
    wave.bitsPerSample = info != nullptr ? static_cast<std::uint16_t>(GST_AUDIO_FORMAT_INFO_WIDTH(info)) : 0;
    wave.samplesPerSec = static_cast<std::uint32_t>(IntField(s, "rate"));
    wave.channels = static_cast<std::uint16_t>(IntField(s, "channels"));
    record.wave = wave;
    return record;
}

StreamRecord DescribeCodedAudio(const GstStructure* s, std::string_view name) {
    StreamRecord record;
    record.majorType = MajorType::Audio;
    record.formatType = FormatType::WaveFormatEx;
    WaveFormat wave;
    wave.samplesPerSec = static_cast<std::uint32_t>(IntField(s, "rate"));
    wave.channels = static_cast<std::uint16_t>(IntField(s, "channels"));
    if (name == "audio/x-adpcm") {
        static constexpr std::pair<std::string_view, std::uint16_t> kLayouts[] = {
            {"microsoft", 2}, {"dvi", 17}, {"g721", 64}, {"g726", 100}};
        const std::string_view layout = StringField(s, "layout");
        for (const auto& [known, tag] : kLayouts) {
            if (known == layout) {
                wave.formatTag = tag;
                wave.bitsPerSample = 4;
                record.subtypeCode = tag;
            }
        }
        record.wave = wave;
        return record;
    }
    if (name == "audio/x-lpcm") {
        record.subtype = "DVD_LPCM_AUDIO";
        record.formatType = FormatType::DvdLpcmAudio;
        return record;
    }
    for (const auto& entry : kCodedAudio) {
        if (entry.caps == name && FieldMatches(s, entry.field, entry.value)) {
            wave.formatTag = entry.formatTag;
            wave.bitsPerSample = entry.bitsPerSample;
            if (entry.subtype.empty())
                record.subtypeCode = entry.formatTag;
            else
                record.subtype = entry.subtype;
            break;
        }
    }
    record.wave = wave;
    return record;
}

StreamRecord DescribeVideo(const GstStructure* s, std::string_view name) {
    StreamRecord record;
    record.majorType = MajorType::Video;
    record.formatType = FormatType::VideoInfo;
    VideoFormat video;
    video.width = static_cast<std::uint32_t>(IntField(s, "width"));
    video.height = static_cast<std::uint32_t>(IntField(s, "height"));
    if (name == "video/x-raw") {
        const std::string_view format = StringField(s, "format");
        if (const auto code = FourCCOf(format); code != 0)
            record.subtypeCode = code;
        for (const auto& entry : kRawVideoFormats) {
            if (entry.format == format) {
                record.subtype = entry.subtype;
                record.subtypeCode.reset();
                if (entry.subtype.empty())
                    record.subtypeCode = entry.compression;
                video.compression = entry.compression;
                video.bitCount = entry.bitCount;
                break;
            }
        }
    } else if (name == "video/mpeg" && IntField(s, "mpegversion") == 1) {
        record.subtype = "MPEG1Payload";
        record.formatType = FormatType::MpegVideo;
        video.bitCount = 24;
    } else if (name == "video/mpeg" && IntField(s, "mpegversion") == 2) {
        record.subtype = "MPEG2_VIDEO";
        record.formatType = FormatType::Mpeg2Video;
        video.bitCount = 24;
    } else {
        video.bitCount = 24;
        for (const auto& entry : kCodedVideo) {
            if (entry.caps == name && FieldMatches(s, entry.versionField, entry.version)) {
                video.compression = entry.compression;
                if (entry.subtype.empty())
                    record.subtypeCode = entry.compression;
                else
                    record.subtype = entry.subtype;
                break;
            }
        }
        // A container that kept the original code tells it better than the codec family.
        if (const auto fourcc = FourCCOf(StringField(s, "fourcc")); fourcc != 0) {
            video.compression = fourcc;
            record.subtype.clear();
            record.subtypeCode = fourcc;
        }
    }
    record.video = video;
    return record;
}

MajorType OtherMajorType(std::string_view name) {
    if (name.starts_with("closedcaption/"))
        return MajorType::Line21Data;
    if (name == "audio/midi" || name == "audio/x-midi-event" || name == "audio/riff-midi")
        return MajorType::Midi;
    if (name.starts_with("text/") || name.starts_with("application/x-subtitle") ||
        name.starts_with("subpicture/") || name == "application/x-ssa" ||
        name == "application/x-ass" || name == "application/x-usf")
        return MajorType::Text;
    if (name.starts_with("timecode/"))
        return MajorType::Timecode;
    return MajorType::Other;
}

constexpr std::string_view kContainerCaps[] = {
    "audio/x-wav", "audio/x-aiff", "audio/x-au", "audio/x-w64", "audio/x-rf64",
    "video/x-msvideo", "video/quicktime", "video/x-matroska", "video/webm", "application/ogg",
    "video/x-flv", "video/x-ms-asf", "application/x-id3", "application/x-apetag"};

} // namespace

bool IsContainerCaps(const GstCaps* caps) {
    if (caps == nullptr || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return false;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const std::string_view name = gst_structure_get_name(s);
    gboolean systemStream = FALSE;
    if (gst_structure_get_boolean(s, "systemstream", &systemStream) && systemStream)
        return true;
    for (const auto container : kContainerCaps) {
        if (container == name)
            return true;
    }
    return false;
}

StreamRecord DescribeCaps(const GstCaps* caps) {
    if (caps == nullptr || gst_caps_is_empty(caps) || gst_caps_is_any(caps))
        return {};
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const std::string_view name = gst_structure_get_name(s);
    if (name == "audio/x-raw")
        return DescribeRawAudio(s);
    if (OtherMajorType(name) == MajorType::Midi) {
        StreamRecord record;
        record.majorType = MajorType::Midi;
        return record;
    }
    if (name.starts_with("audio/"))
        return DescribeCodedAudio(s, name);
    if (name.starts_with("video/") || name == "image/jpeg")
        return DescribeVideo(s, name);
    StreamRecord record;
    record.majorType = OtherMajorType(name);
    if (name == "closedcaption/x-cea-608")
        record.subtype = "Line21_BytePair";
    return record;
}

} // namespace platform::media
