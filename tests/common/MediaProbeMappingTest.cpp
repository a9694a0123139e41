#include "CodecNames.h"
#include "MediaProbeMapping.h"

#include <gtest/gtest.h>

using platform::media::FormatType;
using platform::media::FourCC;
using platform::media::MajorType;
using platform::media::StreamRecord;
using platform::media::VideoFormat;
using platform::media::WaveFormat;

namespace {

TEST(FormatDuration, MinutesAndSecondsUnderAnHourElseHours) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},         {75, "01:15"},          {3599, "59:59"},
        {3600, "01:00:00"},   {3661, "01:01:01"},     {359999, "99:59:59"},
        {360000, "100:00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FormatDuration(seconds), text) << seconds;
}

TEST(CodecName, LooksUpWithoutRegardToCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"XVID", "XVID MPEG-4"},      {"DIVX", "DivX"},
        {"divx", "DivX"},             {"rle ", "Run Length Encoded"},
        {"rle", "Unknown Codec"},     {"RGB", "Unknown Codec"},
        {"3IV1", "Video Codec Used - 3IVX"}, {"asv2", "ASUS Video 2"},
        {"zygo", "ZyGoVideo"},        {"mjpg", "Motion JPEG"},
        {"h264", "Intel Conferencing"}, {"", "Unknown Codec"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CodecName(code), text) << code;
}

TEST(CompressionCodeText, SmallValuesByNameElseCharactersLowestFirst) {
    EXPECT_EQ(CompressionCodeText(0), "RGB");
    EXPECT_EQ(CompressionCodeText(1), "RLE8");
    EXPECT_EQ(CompressionCodeText(2), "RLE4");
    EXPECT_EQ(CompressionCodeText(3), "BITFIELDS");
    EXPECT_EQ(CompressionCodeText(FourCC("XVID")), "XVID");
    EXPECT_EQ(CompressionCodeText(0x00003158), "X1") << "stops at the first zero byte";
}

TEST(WaveFormatTagName, KnownTagsAndUnknown) {
    EXPECT_EQ(WaveFormatTagName(1), "PCM");
    EXPECT_EQ(WaveFormatTagName(85), "MPEGLAYER3");
    EXPECT_EQ(WaveFormatTagName(117), "VOXWARE");
    EXPECT_EQ(WaveFormatTagName(5120), "NORRIS");
    EXPECT_EQ(WaveFormatTagName(4), "Unknown");
}

StreamRecord PcmStream() {
    StreamRecord stream;
    stream.majorType = MajorType::Audio;
    stream.subtype = "PCM";
    stream.formatType = FormatType::WaveFormatEx;
    stream.wave = WaveFormat{1, 44100, 16, 2};
    stream.lengthSeconds = 200.9;
    return stream;
}

TEST(MapStreams, PcmAudioStream) {
    const EnumVid details = MapStreams({PcmStream()});
    EnumVid expected;
    expected.AudioType = "Audio";
    expected.AudioSubType = "PCM";
    expected.AudioFormat = "PCM";
    expected.SamplesPerSec = "44100";
    expected.BitsPerSecond = "705600";
    expected.Channels = "2";
    expected.Duration = "03:20";
    EXPECT_EQ(details, expected);
}

TEST(MapStreams, VideoInfoWithCompressionCode) {
    StreamRecord stream;
    stream.majorType = MajorType::Video;
    stream.subtypeCode = FourCC("XVID");
    stream.formatType = FormatType::VideoInfo;
    stream.video = VideoFormat{640, 480, 24, FourCC("XVID")};
    const EnumVid details = MapStreams({stream, PcmStream()});
    EXPECT_EQ(details.VideoType, "Video");
    EXPECT_EQ(details.AudioType, "Audio") << "audio and video side by side";
    EXPECT_EQ(details.VideoFourCC, "XVID");
    EXPECT_EQ(details.VideoCodec, "XVID MPEG-4");
    EXPECT_EQ(details.VideoWidth, "640");
    EXPECT_EQ(details.VideoHeight, "480");
    EXPECT_EQ(details.VideoBitCount, "24");
    EXPECT_EQ(details.StreamSubType, "UnKnown ") << "XVID is not a subtype with a name";

    stream.video->compression = 0;
    EXPECT_EQ(MapStreams({stream}).VideoFourCC, "RGB");
    EXPECT_EQ(MapStreams({stream}).VideoCodec, "Unknown Codec");
}

TEST(MapStreams, FormatBlockMissingLeavesItsFieldsEmpty) {
    StreamRecord stream = PcmStream();
    stream.wave.reset();
    const EnumVid details = MapStreams({stream});
    EXPECT_EQ(details.AudioFormat, "");
    EXPECT_EQ(details.Channels, "");
    EXPECT_EQ(details.FormatName, "");
}

TEST(MapStreams, LaterStreamOverwritesAndLengthIsOptional) {
    StreamRecord first = PcmStream();
    StreamRecord second = PcmStream();
    second.wave->channels = 1;
    second.lengthSeconds.reset();
    const EnumVid details = MapStreams({first, second});
    EXPECT_EQ(details.Channels, "1");
    EXPECT_EQ(details.Duration, "03:20");
}

struct SubtypeCase {
    std::string name;
    std::optional<std::uint32_t> code;
    std::string EnumVid::*field;
    const char* text;
};

TEST(MapStreams, SubtypeTable) {
    const SubtypeCase cases[] = {
        {"YUY2", {}, &EnumVid::VideoSubType, "YUY2"},
        {"MPEG1Payload", {}, &EnumVid::VideoSubType, "MPEG1Payload"},
        {"AnalogVideo_SECAM_K1", {}, &EnumVid::VideoSubType, "AnalogVideo_SECAM_K1"},
        {"dvsd", {}, &EnumVid::VideoSubType, "dvsd_"},
        {"DVSD", {}, &EnumVid::VideoSubType, "DVSD"},
        {"", FourCC("MP42"), &EnumVid::VideoSubType, "MS-MPEG4"},
        {"", FourCC("DIVX"), &EnumVid::VideoSubType, "DIVX"},
        {"MPEG1AudioPayload", {}, &EnumVid::AudioSubType, "MPEG1AudioPayload"},
        {"DOLBY_AC3", {}, &EnumVid::AudioSubType, "DOLBY_AC3"},
        {"", 117, &EnumVid::AudioSubType, "VOXWARE_MetaSound"},
        {"IEEE_FLOAT", {}, &EnumVid::StreamSubType, "IEEE_FLOAT"},
        {"DVD_NAVIGATION_PCI", {}, &EnumVid::StreamSubType, "PCI"},
        {"Line21_BytePair", {}, &EnumVid::StreamSubType, "Line21_BytePair"},
        {"pcm", {}, &EnumVid::StreamSubType, "UnKnown "},
        {"", 85, &EnumVid::StreamSubType, "UnKnown "},
    };
    for (const auto& c : cases) {
        StreamRecord stream;
        stream.subtype = c.name;
        stream.subtypeCode = c.code;
        EXPECT_EQ(MapStreams({stream}).*c.field, c.text) << c.name;
    }
}

TEST(MapStreams, MajorTypeAndFormatTypeTables) {
    const std::tuple<MajorType, std::string EnumVid::*, const char*> majors[] = {
        {MajorType::AnalogAudio, &EnumVid::AudioType, "AnalogAudio"},
        {MajorType::AnalogVideo, &EnumVid::AudioType, "Analogvideo"},
        {MajorType::Line21Data, &EnumVid::AudioType, "AUXLine21Data"},
        {MajorType::Midi, &EnumVid::StreamType, "Midi"},
        {MajorType::Mpeg2Pes, &EnumVid::StreamType, "MPEG2_PES"},
        {MajorType::UrlStream, &EnumVid::StreamType, "URL_STREAM"},
        {MajorType::Text, &EnumVid::StreamType, "Text"},
        {MajorType::Other, &EnumVid::StreamType, "Unknown"},
    };
    for (const auto& [major, field, text] : majors) {
        StreamRecord stream;
        stream.majorType = major;
        EXPECT_EQ(MapStreams({stream}).*field, text);
    }
    const std::pair<FormatType, const char*> formats[] = {
        {FormatType::DvInfo, "DvInfo"}, {FormatType::MpegStreams, "MPEGStreams"},
        {FormatType::DolbyAc3, "DolbyAC3"}, {FormatType::Mpeg2Audio, "MPEG2Audio"},
        {FormatType::DvdLpcmAudio, "DVD_LPCMAudio"}, {FormatType::Other, "Unknown"}};
    for (const auto& [format, text] : formats) {
        StreamRecord stream;
        stream.formatType = format;
        EXPECT_EQ(MapStreams({stream}).FormatName, text);
    }
}

TEST(MapStreams, MpegVideoBlocksFillTheirOwnFields) {
    StreamRecord mpeg1;
    mpeg1.majorType = MajorType::Video;
    mpeg1.formatType = FormatType::MpegVideo;
    mpeg1.video = VideoFormat{352, 288, 24, 0};
    StreamRecord mpeg2 = mpeg1;
    mpeg2.formatType = FormatType::Mpeg2Video;
    mpeg2.video = VideoFormat{720, 576, 12, FourCC("MPG2")};
    const EnumVid details = MapStreams({mpeg1, mpeg2});
    EXPECT_EQ(details.MpegWidth, "352");
    EXPECT_EQ(details.MpegHeight, "288");
    EXPECT_EQ(details.MpegBitCount, "24");
    EXPECT_EQ(details.MpegFourCC, "RGB");
    EXPECT_EQ(details.Mpeg2Width, "720");
    EXPECT_EQ(details.Mpeg2FourCC, "MPG2");
    EXPECT_EQ(details.VideoWidth, "");
}

} // namespace
