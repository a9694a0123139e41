/*
 * Checks how DescribeCaps turns GStreamer caps strings into stream records, giving major type,
 * subtype text or code, format type, and wave or video detail. It also checks how IsContainerCaps
 * tells containers and system streams from elementary streams. Each case parses a caps string
 * through Describe and compares the resulting record's fields.
 */
#include "media/CapsDescription.h"
#include "media/GstHandles.h"
#include "media/GstInit.h"

#include <gtest/gtest.h>

using namespace platform::media;

namespace {

// Initializes GStreamer before parsing, and the EXPECT reports the caps text if it does not parse.
// The adopted caps are released when Describe returns, after DescribeCaps has already built the
// record from them.
StreamRecord Describe(const char* caps) {
    EnsureGstreamer();
    const CapsRef parsed = Adopt(gst_caps_from_string(caps));
    EXPECT_TRUE(parsed) << caps;
    return DescribeCaps(parsed.get());
}

TEST(DescribeCaps, RawAudio) {
    const auto pcm = Describe("audio/x-raw, format=S24LE, rate=48000, channels=6");
    EXPECT_EQ(pcm.majorType, MajorType::Audio);
    EXPECT_EQ(pcm.subtype, "PCM");
    EXPECT_EQ(pcm.formatType, FormatType::WaveFormatEx);
    // WaveFormat compares, in order, the format tag, rate, bits per sample and channels: S24LE
    // gives 24 bits and 6 channels here, F32LE below gives 32 bits.
    EXPECT_EQ(pcm.wave, (WaveFormat{1, 48000, 24, 6}));
    const auto floats = Describe("audio/x-raw, format=F32LE, rate=44100, channels=2");
    EXPECT_EQ(floats.subtype, "IEEE_FLOAT");
    EXPECT_EQ(floats.wave, (WaveFormat{3, 44100, 32, 2}));
}

TEST(DescribeCaps, CodedAudio) {
    const auto mp3 = Describe("audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=2");
    // Coded audio can have an empty subtype text yet a numeric subtypeCode, which then also serves
    // as the format tag, with bits per sample left at 0.
    EXPECT_EQ(mp3.subtype, "");
    EXPECT_EQ(mp3.subtypeCode, 85u);
    EXPECT_EQ(mp3.wave, (WaveFormat{85, 44100, 0, 2}));
    const auto mp2 = Describe("audio/mpeg, mpegversion=1, layer=2, rate=48000, channels=1");
    EXPECT_EQ(mp2.subtype, "MPEG1AudioPayload");
    EXPECT_EQ(mp2.wave->formatTag, 80);
    EXPECT_EQ(Describe("audio/x-ac3, rate=48000, channels=6").subtype, "DOLBY_AC3");
    EXPECT_EQ(Describe("audio/x-adpcm, layout=microsoft, rate=22050, channels=2").wave->formatTag, 2);
    // Caps with no known code leave subtypeCode empty and the format tag at 0.
    const auto unknown = Describe("audio/x-vorbis, rate=44100, channels=2");
    EXPECT_FALSE(unknown.subtypeCode.has_value());
    EXPECT_EQ(unknown.wave->formatTag, 0);
}

TEST(DescribeCaps, Video) {
    const auto raw = Describe("video/x-raw, format=YUY2, width=320, height=240");
    EXPECT_EQ(raw.majorType, MajorType::Video);
    EXPECT_EQ(raw.subtype, "YUY2");
    // VideoFormat is width, height, bits per pixel and compression: raw YUY2 gives 16 bits and
    // keeps its FourCC as compression, while BGR below gives 24 bits and compression 0.
    EXPECT_EQ(raw.video, (VideoFormat{320, 240, 16, FourCC("YUY2")}));
    const auto rgb = Describe("video/x-raw, format=BGR, width=8, height=8");
    EXPECT_EQ(rgb.video, (VideoFormat{8, 8, 24, 0}));
    const auto h264 = Describe("video/x-h264, width=640, height=480");
    EXPECT_EQ(h264.subtypeCode, FourCC("H264"));
    EXPECT_EQ(h264.video->compression, FourCC("H264"));
    EXPECT_EQ(Describe("video/x-divx, divxversion=5, width=1, height=1").video->compression, FourCC("DX50"));
    const auto mpeg2 = Describe("video/mpeg, mpegversion=2, systemstream=false, width=720, height=576");
    EXPECT_EQ(mpeg2.subtype, "MPEG2_VIDEO");
    EXPECT_EQ(mpeg2.formatType, FormatType::Mpeg2Video);
    EXPECT_EQ(Describe("video/x-dv, systemstream=false").subtype, "dvsd");
}

TEST(DescribeCaps, OtherKinds) {
    EXPECT_EQ(Describe("text/x-raw, format=utf8").majorType, MajorType::Text);
    EXPECT_EQ(Describe("closedcaption/x-cea-608").majorType, MajorType::Line21Data);
    EXPECT_EQ(Describe("application/x-something").majorType, MajorType::Other);
    EXPECT_EQ(Describe("application/x-something").formatType, FormatType::Other);
}

TEST(IsContainerCaps, ContainersAndSystemStreams) {
    EnsureGstreamer();
    const auto check = [](const char* caps) {
        const CapsRef parsed = Adopt(gst_caps_from_string(caps));
        return IsContainerCaps(parsed.get());
    };
    EXPECT_TRUE(check("audio/x-wav"));
    EXPECT_TRUE(check("video/mpeg, systemstream=true"));
    EXPECT_FALSE(check("video/mpeg, mpegversion=1, systemstream=false"));
    EXPECT_FALSE(check("audio/x-raw, format=S16LE"));
}

} // namespace
