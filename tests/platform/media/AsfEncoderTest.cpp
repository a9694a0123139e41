#include "media/AsfEncoder.h"

#include "WriterTestSupport.h"
#include "support/CaseName.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::media;
using namespace std::chrono_literals;

TEST(AsfEncoderTest, FileEndIsReportedAndStreamGoesOn) {
    testsupport::TempFolder folder;
    const auto file = folder / "tone.wav";
    ASSERT_TRUE(testsupport::MakeTestMedia(file, 2, false));
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(21), capture.Output());
    const auto started = std::chrono::steady_clock::now();
    writer.PlayFile(file);
    ASSERT_TRUE(capture.WaitForTrackEnd(10s));
    // Played in real time, not as fast as the file can be read.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1500ms);
    const auto packetsAtEnd = capture.Packets();
    EXPECT_TRUE(capture.WaitFor(packetsAtEnd + 3, 5s)) << "the stream stopped with the file";
    EXPECT_EQ(capture.TrackEnds(), 1);
}

TEST(AsfEncoderTest, NextFileKeepsTheSameHeader) {
    testsupport::TempFolder folder;
    const auto first = folder / "a.wav";
    const auto second = folder / "b.avi";
    ASSERT_TRUE(testsupport::MakeTestMedia(first, 1, false));
    ASSERT_TRUE(testsupport::MakeTestMedia(second, 1, true));
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(8), capture.Output());
    writer.PlayFile(first);
    ASSERT_TRUE(capture.WaitForTrackEnd(10s));
    const auto header = capture.Header();
    writer.PlayFile(second); // a video file into the same writer: no new header
    std::this_thread::sleep_for(1500ms);
    writer.StopFile();
    EXPECT_EQ(capture.Header(), header);
}

TEST(AsfEncoderTest, MissingFileEndsItsTrack) {
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(21), capture.Output());
    writer.PlayFile("/nonexistent/halvik-missing.wav");
    EXPECT_TRUE(capture.WaitForTrackEnd(10s));
}

TEST(AsfEncoderTest, PacketsComeInRealTime) {
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(21), capture.Output());
    ASSERT_TRUE(capture.WaitFor(1, 10s));
    const auto before = capture.Packets();
    std::this_thread::sleep_for(2s);
    // 128 kbit/s in packets of 3200 bytes: 5 a second.
    const auto made = capture.Packets() - before;
    EXPECT_GE(made, 7u);
    EXPECT_LE(made, 14u);
}

TEST(AsfEncoderTest, FileWithoutVideoPlaysIntoVideoProfileOverBlack) {
    testsupport::TempFolder folder;
    const auto file = folder / "tone.wav";
    ASSERT_TRUE(testsupport::MakeTestMedia(file, 1, false));
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(8), capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    const auto packetsBefore = capture.Packets();
    writer.PlayFile(file);
    ASSERT_TRUE(capture.WaitForTrackEnd(10s)) << "the audio of the file never ended";
    // 64 kbit/s of audio alone fills more than two packets a second.
    EXPECT_GE(capture.Packets() - packetsBefore, 2u);
}

namespace {

struct SoundCase {
    const char* name;
    AudioSettings audio;
    const char* fileKind;
};

// Packets enough for `seconds` of the stream at `bitRate`, and one more.
std::size_t PacketsFor(double seconds, int bitRate) {
    return static_cast<std::size_t>(seconds * bitRate / 8 / AsfEncoder::kPacketSize) + 1;
}

class WholeFileSound : public ::testing::TestWithParam<SoundCase> {};

} // namespace

// Every rate the encoder may be asked for, and the kinds of files households play: the whole
// of a file's sound reaches the stream, its start not cut, its end not lost, nothing twice.
TEST_P(WholeFileSound, ReachesTheStream) {
    const auto& row = GetParam();
    testsupport::TempFolder folder;
    const auto file = folder / (std::string("tone.") + row.fileKind);
    constexpr int kSeconds = 2;
    ASSERT_TRUE(testsupport::MakeTestMedia(file, kSeconds, false));
    testsupport::WriterCapture capture;
    AsfEncoder writer(WriterProfile{row.name, row.audio, std::nullopt}, capture.Output());
    ASSERT_TRUE(capture.WaitFor(0, 10s));
    writer.PlayFile(file);
    ASSERT_TRUE(capture.WaitForTrackEnd(20s));
    // The file's last blocks are still in the mixer and the muxer when its end is reported.
    ASSERT_TRUE(capture.WaitFor(capture.Packets() + PacketsFor(1.5, row.audio.bitRate), 20s));
    const auto heard = testsupport::HearSound(capture.Stream(), folder.path());
    EXPECT_NEAR(heard.loud, kSeconds, 0.1);
    EXPECT_NEAR(heard.span, kSeconds, 0.1) << "the sound came in pieces";
}

INSTANTIATE_TEST_SUITE_P(
    Table, WholeFileSound,
    ::testing::Values(SoundCase{"8000 mono wave", {24000, 8000, 1}, "wav"},
                      SoundCase{"11025 mono wave", {24000, 11025, 1}, "wav"},
                      SoundCase{"16000 mono wave", {24000, 16000, 1}, "wav"},
                      SoundCase{"22050 mono wave", {48000, 22050, 1}, "wav"},
                      SoundCase{"22050 stereo wave", {32000, 22050, 2}, "wav"},
                      SoundCase{"32000 stereo wave", {32000, 32000, 2}, "wav"},
                      SoundCase{"44100 stereo wave", {128000, 44100, 2}, "wav"},
                      SoundCase{"48000 stereo wave", {128000, 48000, 2}, "wav"},
                      SoundCase{"44100 stereo mp3", {128000, 44100, 2}, "mp3"},
                      SoundCase{"44100 stereo wma", {128000, 44100, 2}, "wma"}),
    testsupport::NamedBy<&SoundCase::name>());
