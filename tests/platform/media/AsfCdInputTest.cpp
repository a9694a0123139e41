/*
 * Checks that a CD device and track number become source settings, and that AsfEncoder keeps
 * streaming when a CD track fails or is refused. CdTrackSourceFor is checked on its own; the
 * encoder tests read a WriterCapture, counting its packets and reported track ends.
 */
#include "media/AsfCdInput.h"
#include "media/AsfEncoder.h"

#include "WriterTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace platform::media;
using namespace std::chrono_literals;

TEST(AsfCdInputTest, TrackAndDeviceBecomeSourceSettings) {
    struct Case {
        const char* device;
        int track;
        bool valid;
    };
    // Per this table, tracks 1 to 99 are accepted, while 0, 100, negative tracks and an empty
    // device throw. A device path with spaces and quotes must come back unchanged.
    const Case cases[] = {
        {"/dev/sr0", 1, true},
        {"/dev/sr1", 99, true},
        {"/tmp/a drive \"with\" quotes", 12, true},
        {"/dev/sr0", 0, false},
        {"/dev/sr0", 100, false},
        {"/dev/sr0", -3, false},
        {"", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " track " + std::to_string(c.track));
        if (!c.valid) {
            EXPECT_THROW(CdTrackSourceFor(c.device, c.track), std::invalid_argument);
            continue;
        }
        const auto source = CdTrackSourceFor(c.device, c.track);
        EXPECT_EQ(source.device, c.device);
        EXPECT_EQ(source.track, static_cast<unsigned>(c.track));
    }
}

TEST(AsfCdInputTest, MissingDriveEndsTheTrackAndTheStreamGoesOn) {
    testsupport::TempFolder folder;
    const auto tone = folder / "tone.wav";
    ASSERT_TRUE(testsupport::MakeTestMedia(tone, 1, false));
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(21), capture.Output());
    // The stream is already producing packets before the track is asked for.
    ASSERT_TRUE(capture.WaitFor(1, 10s));
    writer.PlayCdTrack(folder / "no-such-drive", 3);
    ASSERT_TRUE(capture.WaitForTrackEnd(5s)) << "a drive that cannot be opened never ended its track";
    const auto packetsAtEnd = capture.Packets();
    // Three more packets after the track end show that the encoder kept writing and did not stop
    // with the drive.
    EXPECT_TRUE(capture.WaitFor(packetsAtEnd + 3, 5s)) << "the stream stopped with the track";
    EXPECT_EQ(capture.TrackEnds(), 1);
    // The writer still plays what comes next.
    writer.PlayFile(tone);
    // Polls every 50 ms, for up to 10 s, until the file's own track end makes the count two.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (capture.TrackEnds() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(capture.TrackEnds(), 2) << "the file after the failed track never ended";
}

TEST(AsfCdInputTest, TrackOutsideTheDiscIsRefusedBeforeTheStreamChanges) {
    testsupport::WriterCapture capture;
    AsfEncoder writer(SystemProfile(21), capture.Output());
    EXPECT_THROW(writer.PlayCdTrack("/dev/sr0", 0), std::invalid_argument);
    // The refused call must leave the stream producing packets and report no track end.
    ASSERT_TRUE(capture.WaitFor(3, 10s));
    EXPECT_EQ(capture.TrackEnds(), 0);
}

TEST(AsfCdInputTest, VideoOnlyWriterEndsTheTrackAtOnce) {
    WriterProfile profile = SystemProfile(8);
    if (!profile.video)
        GTEST_SKIP() << "profile 8 has no video";
    profile.audio.reset();
    testsupport::WriterCapture capture;
    AsfEncoder writer(profile, capture.Output());
    writer.PlayCdTrack("/dev/sr0", 1);
    // This is read right after the call with no wait, so without audio the end is reported before
    // PlayCdTrack returns.
    EXPECT_EQ(capture.TrackEnds(), 1);
}
