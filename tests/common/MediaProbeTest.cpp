#include "MediaProbe.h"

#include "MediaProbeFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <future>
#include <vector>

namespace {

using testsupport::MakeMp3;
using testsupport::MakeVideo;
using testsupport::WavBytes;

class MediaProbeTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
};

TEST_F(MediaProbeTest, MissingFileIsReportedAsNotFound) {
    EnumVid expected;
    expected.VideoType = "FILE NOT FOUND";
    EXPECT_EQ(ProbeMediaFile(folder_ / "missing.mp3"), expected);
}

TEST_F(MediaProbeTest, TextFileIsAnError) {
    const auto path = folder_.Write("notes.mp3", "These are not the sounds you are looking for.\n");
    EnumVid expected;
    expected.VideoType = "ERROR";
    EXPECT_EQ(ProbeMediaFile(path), expected);
}

// The stations probe every entry of a playlist: a FIFO there once froze a station thread for
// good, as opening it waits for a writer. No entry that is not a regular file is opened.
TEST_F(MediaProbeTest, PathsThatAreNoRegularFileAreErrorsWithoutBeingOpened) {
    const auto fifo = folder_ / "pipe.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder_ / "folder.mp3");
    std::filesystem::create_symlink(fifo, folder_ / "link.mp3");
    for (const char* name : {"pipe.mp3", "folder.mp3", "link.mp3"}) {
        for (const auto probe : {&ProbeMediaFile, &ProbeMediaOutline}) {
            auto probing = std::async(std::launch::async, probe, folder_ / name);
            if (probing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                ADD_FAILURE() << name << " was opened";
                // Lets each waiting open return, so that the test can end.
                do
                    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
                while (probing.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
            }
            EXPECT_EQ(probing.get().VideoType, "ERROR") << name;
        }
    }
}

TEST_F(MediaProbeTest, PcmWaveFileFromItsHeader) {
    const auto path = folder_.Write("tone.wav", WavBytes(44100, 2, 16, 75.5));
    const EnumVid details = ProbeMediaFile(path);
    EXPECT_EQ(details.AudioType, "Audio");
    EXPECT_EQ(details.AudioSubType, "PCM");
    EXPECT_EQ(details.AudioFormat, "PCM");
    EXPECT_EQ(details.SamplesPerSec, "44100");
    EXPECT_EQ(details.BitsPerSecond, "705600");
    EXPECT_EQ(details.Channels, "2");
    EXPECT_EQ(details.Duration, "01:15");
    EXPECT_EQ(details.VideoType, "");
    ASSERT_TRUE(ProbeFromHeaders(path).has_value());
}

TEST_F(MediaProbeTest, WaveFileCutShortCountsTheBytesPresent) {
    auto bytes = WavBytes(8000, 1, 8, 10);
    bytes.resize(44 + 8000 * 3 + 100); // header says 10 s; 3 s and a bit are there
    const auto path = folder_.Write("cut.wav", bytes);
    EXPECT_EQ(ProbeMediaFile(path).Duration, "00:03");
}

// A wave file cut short anywhere, in its header too, is answered from its header as the
// discoverer answers it, without starting one: cut before its format is whole it is no media
// file; after, a sound of the samples there are, or of none. The header here holds a chunk
// between the format and the samples, and, in the second file, one before the format.
TEST_F(MediaProbeTest, WaveFileCutAnywhereIsAnsweredFromItsHeader) {
    const std::string whole = WavBytes(8000, 1, 16, 2);
    const std::string riff = whole.substr(0, 12);
    const std::string format = whole.substr(12, 24);
    const std::string samples = whole.substr(36);
    std::string info = "LIST";
    info += std::string("\x12\0\0\0", 4) + "INFOISFT" + std::string("\x06\0\0\0", 4) + "Tests";
    info += std::string(1, '\0');
    const std::string infoAfterFormat = riff + format + info + samples;
    const std::string infoBeforeFormat = riff + info + format + samples;
    int n = 0;
    for (const std::string& bytes : {infoAfterFormat, infoBeforeFormat}) {
        const std::size_t dataAt = bytes.find("data");
        for (const std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{8}, std::size_t{11}, std::size_t{12},
                                      std::size_t{15}, std::size_t{20}, std::size_t{30}, std::size_t{35},
                                      std::size_t{36}, std::size_t{40}, std::size_t{50}, dataAt - 1, dataAt,
                                      dataAt + 5, dataAt + 8, dataAt + 9, dataAt + 8 + 4001}) {
            const auto path = folder_.Write("cut" + std::to_string(n++) + ".wav", bytes.substr(0, cut));
            const auto fromHeaders = ProbeFromHeaders(path);
            ASSERT_TRUE(fromHeaders.has_value()) << "cut at " << cut << " of " << bytes.size();
            EXPECT_EQ(*fromHeaders, ProbeWithDiscoverer(path)) << "cut at " << cut;
            EXPECT_EQ(fromHeaders->VideoType, cut < dataAt && bytes.find("fmt ") + 24 > cut ? "ERROR" : "")
                << "cut at " << cut;
        }
    }
    EXPECT_EQ(ProbeMediaFile(folder_.Write("last.wav", infoAfterFormat.substr(0, infoAfterFormat.find("data") + 8 + 8001)))
                  .Duration,
              "00:00");
}

// The header readers and the discoverer must agree to the last field on every file the
// header readers take; the files straddle the places where rounding could part them.
TEST_F(MediaProbeTest, HeaderReadersAgreeWithTheDiscoverer) {
    std::vector<std::filesystem::path> files;
    const std::pair<std::uint16_t, std::uint16_t> waveFormats[] = {{1, 8}, {2, 16}, {2, 24}, {1, 32}};
    int n = 0;
    for (const auto& [channels, bits] : waveFormats)
        for (const double seconds : {0.5, 2.999, 61.25})
            files.push_back(folder_.Write("w" + std::to_string(n++) + ".wav",
                                          WavBytes(22050, channels, bits, seconds)));
    const std::pair<const char*, const char*> mp3Kinds[] = {
        {"cbr-info", "-b:a 128k"},
        {"cbr-plain", "-b:a 64k -write_xing 0"},
        {"vbr", "-q:a 4"},
        {"mono-22k", "-b:a 32k -ac 1 -ar 22050"},
    };
    for (const auto& [name, options] : mp3Kinds)
        for (const double seconds : {1.0, 7.99, 59.97}) {
            const auto path = folder_ / (std::string(name) + std::to_string(n++) + ".mp3");
            ASSERT_TRUE(MakeMp3(path, seconds, options)) << "ffmpeg could not make " << path;
            files.push_back(path);
        }
    for (const auto& file : files) {
        const auto fromHeaders = ProbeFromHeaders(file);
        ASSERT_TRUE(fromHeaders.has_value()) << file;
        EXPECT_EQ(*fromHeaders, ProbeWithDiscoverer(file)) << file;
    }
}

TEST_F(MediaProbeTest, Mp3WithId3TagIsReadFromItsHeader) {
    const auto bare = folder_ / "bare.mp3";
    ASSERT_TRUE(MakeMp3(bare, 3.5, "-b:a 128k -write_xing 0 -metadata title=Song -id3v2_version 3 -write_id3v1 1"));
    const auto details = ProbeFromHeaders(bare);
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->AudioType, "Audio");
    EXPECT_EQ(details->AudioFormat, "MPEGLAYER3");
    EXPECT_EQ(details->SamplesPerSec, "44100");
    EXPECT_EQ(details->Channels, "2");
    EXPECT_EQ(details->Duration, "00:03");
    EXPECT_EQ(*details, ProbeWithDiscoverer(bare));
}

int SecondsOf(const std::string& duration) {
    int minutes = 0;
    int seconds = 0;
    return std::sscanf(duration.c_str(), "%d:%d", &minutes, &seconds) == 2 ? minutes * 60 + seconds : -1;
}

// Without a Xing, Info or VBRI header the bit rate of the first frame says nothing about the
// rest of a VBR file (LAME opens with one loud frame): its length must not come from it, nor
// from an estimate that depends on how far a pipeline had read when asked. The frames are
// counted, also past bytes in the middle that are no frame; the encoder's padding frames may
// make it a second more.
TEST_F(MediaProbeTest, VbrMp3WithoutFrameCountIsTimedByItsFrames) {
    for (const int seconds : {4, 30}) {
        const auto path = folder_ / ("vbr" + std::to_string(seconds) + ".mp3");
        ASSERT_TRUE(MakeMp3(path, seconds, "-q:a 6 -ac 1 -write_xing 0")) << "ffmpeg could not make " << path;
        EXPECT_NEAR(SecondsOf(ProbeMediaFile(path).Duration), seconds, 1) << path;
        EXPECT_NEAR(SecondsOf(ProbeMediaOutline(path).Duration), seconds, 1) << path;

        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.insert(bytes.size() / 2 + 7, std::string(3000, '\xFF'));
        const auto damaged = folder_.Write("damaged" + std::to_string(seconds) + ".mp3", bytes);
        EXPECT_NEAR(SecondsOf(ProbeMediaFile(damaged).Duration), seconds, 1) << damaged;
    }
}

TEST_F(MediaProbeTest, VideoFileHasVideoAndAudio) {
    const auto path = folder_ / "clip.avi";
    ASSERT_TRUE(MakeVideo(path, 2.5, "-c:v mpeg4 -vtag XVID -c:a libmp3lame"));
    EXPECT_FALSE(ProbeFromHeaders(path).has_value());
    const EnumVid details = ProbeMediaFile(path);
    EXPECT_EQ(details.VideoType, "Video");
    EXPECT_EQ(details.VideoWidth, "160");
    EXPECT_EQ(details.VideoHeight, "120");
    EXPECT_EQ(details.AudioType, "Audio");
    EXPECT_EQ(details.AudioFormat, "MPEGLAYER3");
    EXPECT_EQ(details.Duration, "00:02");
}

TEST_F(MediaProbeTest, Mpeg1VideoFillsTheMpegFields) {
    const auto path = folder_ / "clip.mpg";
    ASSERT_TRUE(MakeVideo(path, 2, "-c:v mpeg1video -c:a mp2"));
    const EnumVid details = ProbeMediaFile(path);
    EXPECT_EQ(details.VideoType, "Video");
    EXPECT_EQ(details.VideoSubType, "MPEG1Payload");
    EXPECT_EQ(details.MpegWidth, "160");
    EXPECT_EQ(details.MpegHeight, "120");
    EXPECT_EQ(details.AudioSubType, "MPEG1AudioPayload");
    EXPECT_EQ(details.AudioFormat, "MPEG");
}

TEST_F(MediaProbeTest, ProbesOnManyThreadsAtOnce) {
    const auto video = folder_ / "clip.mp4";
    ASSERT_TRUE(MakeVideo(video, 1, "-c:v mpeg4 -c:a aac"));
    const EnumVid expected = ProbeMediaFile(video);
    ASSERT_EQ(expected.VideoType, "Video");
    std::vector<std::future<EnumVid>> probes;
    for (int i = 0; i < 6; ++i)
        probes.push_back(std::async(std::launch::async, [&] { return ProbeMediaFile(video); }));
    for (auto& probe : probes)
        EXPECT_EQ(probe.get(), expected);
}

} // namespace
