/*
 * Runs DiscoverMediaFile on files in a temporary folder: a wave tone made by gst-launch-1.0, a
 * text file that must be refused with an error, and a Matroska clip read by eight threads at once.
 */
#include "media/MediaDiscoverer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

using namespace platform::media;

namespace {

// Runs the pipeline through the shell with all output discarded, returning true only on exit
// status 0. Each caller wraps the file path in single quotes.
bool GstLaunch(const std::string& pipeline) {
    return std::system(("gst-launch-1.0 -q " + pipeline + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(DiscoverMediaFile, GeneratedWaveFile) {
    testsupport::TempFolder folder;
    const auto path = folder / "tone.wav";
    // 100 buffers of 441 samples at 44100 Hz make 44100 samples, so the stream should last 1.0
    // second, checked below within 0.01.
    ASSERT_TRUE(GstLaunch("audiotestsrc num-buffers=100 samplesperbuffer=441 ! "
                          "audio/x-raw,format=S16LE,rate=44100,channels=2 ! wavenc ! filesink location='" +
                          path.string() + "'"));
    const Discovery discovery = DiscoverMediaFile(path);
    ASSERT_EQ(discovery.outcome, DiscoveryOutcome::Described) << discovery.error;
    ASSERT_EQ(discovery.streams.size(), 1u);
    const auto& stream = discovery.streams[0];
    EXPECT_EQ(stream.majorType, MajorType::Audio);
    EXPECT_EQ(stream.subtype, "PCM");
    EXPECT_EQ(stream.wave, (WaveFormat{1, 44100, 16, 2}));
    ASSERT_TRUE(stream.lengthSeconds.has_value());
    EXPECT_NEAR(*stream.lengthSeconds, 1.0, 0.01);
}

TEST(DiscoverMediaFile, TextFileIsRefused) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("readme.txt", "plain words, no sound\n");
    const Discovery discovery = DiscoverMediaFile(path);
    EXPECT_EQ(discovery.outcome, DiscoveryOutcome::Refused);
    EXPECT_TRUE(discovery.streams.empty());
    EXPECT_FALSE(discovery.error.empty());
}

TEST(DiscoverMediaFile, ManyThreadsAtOnce) {
    testsupport::TempFolder folder;
    const auto path = folder / "clip.mkv";
    ASSERT_TRUE(GstLaunch("videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48 ! "
                          "jpegenc ! matroskamux ! filesink location='" + path.string() + "'"));
    std::vector<std::future<Discovery>> runs;
    // Eight asynchronous launches discover the same file at once, and each must describe its one
    // video stream the same way, with the JPEG frames reported as MJPG at 24 bits.
    for (int i = 0; i < 8; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return DiscoverMediaFile(path); }));
    for (auto& run : runs) {
        const Discovery discovery = run.get();
        ASSERT_EQ(discovery.outcome, DiscoveryOutcome::Described) << discovery.error;
        ASSERT_EQ(discovery.streams.size(), 1u);
        EXPECT_EQ(discovery.streams[0].majorType, MajorType::Video);
        EXPECT_EQ(discovery.streams[0].video, (VideoFormat{64, 48, 24, FourCC("MJPG")}));
    }
}

} // namespace
