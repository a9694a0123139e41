#include "media/AsfEncoder.h"
#include "media/WriterProfile.h"

#include "AsfHeaderProbe.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::media;
using namespace std::chrono_literals;

namespace {

class SystemProfileTest : public testing::TestWithParam<int> {};

} // namespace

// Every system profile must come out of the encoders as the ASF streams it names.
TEST_P(SystemProfileTest, EncodesIntoAsfWithProfileStreams) {
    const auto& profile = SystemProfile(GetParam());
    testsupport::WriterCapture capture;
    AsfEncoder writer(profile, capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s)) << profile.name << " made no header";
    const auto info = testsupport::ReadAsfHeader(capture.Header());
    ASSERT_TRUE(info.valid) << profile.name;
    EXPECT_TRUE(info.dataObjectFollows) << "the header must carry the first 50 bytes of the data object";
    EXPECT_EQ(info.maxPacketSize, AsfEncoder::kPacketSize);
    const std::size_t expected = (profile.audio ? 1 : 0) + (profile.video ? 1 : 0);
    ASSERT_EQ(info.streams.size(), expected) << profile.name;
    for (const auto& stream : info.streams) {
        if (stream.audio) {
            ASSERT_TRUE(profile.audio);
            EXPECT_EQ(stream.formatTag, 0x161) << profile.name; // WMA2
            EXPECT_EQ(stream.channels, profile.audio->channels) << profile.name;
            EXPECT_EQ(stream.sampleRate, static_cast<std::uint32_t>(profile.audio->sampleRate)) << profile.name;
            // The encoder rounds its block size; the rate it announces stays close to the asked one.
            EXPECT_NEAR(stream.averageBytesPerSecond * 8.0, profile.audio->bitRate,
                        profile.audio->bitRate * 0.1) << profile.name;
        } else {
            ASSERT_TRUE(stream.video);
            ASSERT_TRUE(profile.video);
            EXPECT_EQ(stream.fourcc, "WMV2") << profile.name;
            EXPECT_EQ(stream.width, static_cast<std::uint32_t>(profile.video->width)) << profile.name;
            EXPECT_EQ(stream.height, static_cast<std::uint32_t>(profile.video->height)) << profile.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSystemProfiles, SystemProfileTest, testing::Range(0, kSystemProfileCount),
                         [](const testing::TestParamInfo<int>& info) {
                             return "P" + std::to_string(info.param) + "_" + SystemProfile(info.param).name;
                         });

TEST(WriterProfileTest, AudioRatesBelowTheEncoderLimitAreRaised) {
    for (int index = 0; index < kSystemProfileCount; ++index) {
        if (SystemProfile(index).audio) {
            EXPECT_GE(SystemProfile(index).audio->bitRate, kLowestAudioBitRate) << index;
        }
    }
    EXPECT_EQ(SystemProfile(21).audio, (AudioSettings{128000, 44100, 2}));
    EXPECT_FALSE(SystemProfile(21).video);
    EXPECT_THROW(SystemProfile(27), std::out_of_range);
    EXPECT_THROW(SystemProfile(-1), std::out_of_range);
}
