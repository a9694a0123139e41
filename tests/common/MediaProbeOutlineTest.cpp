#include "MediaProbe.h"

#include "MediaProbeFixtures.h"
#include "MediaProbeMapping.h"
#include "MediaProbeOutline.h"
#include "media/MediaDiscoverer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string_view>

#include <algorithm>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

using testsupport::Ffmpeg;
using testsupport::MakeVideo;

class MediaProbeOutlineTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_;
};

// "mm:ss" or "hh:mm:ss" as seconds; -1 for anything else.
long SecondsOf(const std::string& duration) {
    long parts[3] = {};
    int count = 0;
    std::size_t at = 0;
    while (count < 3) {
        const std::size_t end = duration.find(':', at);
        const std::string part = duration.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        parts[count++] = std::stol(part);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (count == 2)
        return parts[0] * 60 + parts[1];
    return count == 3 ? parts[0] * 3600 + parts[1] * 60 + parts[2] : -1;
}

struct VideoJob {
    std::filesystem::path path;
    double seconds;
    std::string options;
};

// Makes every file of `jobs`, several ffmpeg runs at a time.
bool MakeVideos(const std::vector<VideoJob>& jobs) {
    constexpr std::size_t kAtOnce = 6;
    bool made = true;
    for (std::size_t start = 0; start < jobs.size(); start += kAtOnce) {
        std::vector<std::future<bool>> runs;
        for (std::size_t i = start; i < std::min(jobs.size(), start + kAtOnce); ++i)
            runs.push_back(std::async(std::launch::async,
                                      [&job = jobs[i]] { return MakeVideo(job.path, job.seconds, job.options); }));
        for (auto& run : runs)
            made = run.get() && made;
    }
    return made;
}

struct ContainerCase {
    const char* name;
    const char* extension;
    const char* options; // codecs and muxer options for ffmpeg
};

// Every container the header readers take, with the codecs users keep in them, with and
// without one of the two kinds of stream.
constexpr ContainerCase kContainers[] = {
    {"asf-wmv", "wmv", "-c:v wmv2 -c:a wmav2"},
    {"asf-audio", "wma", "-vn -c:a wmav2"},
    {"avi-mpeg4-mp3", "avi", "-c:v mpeg4 -vtag XVID -c:a libmp3lame"},
    {"avi-mjpeg-pcm", "avi", "-c:v mjpeg -c:a pcm_s16le"},
    {"avi-video-only", "avi", "-an -c:v mpeg4"},
    {"mp4-h264-aac", "mp4", "-c:v libx264 -preset ultrafast -c:a aac"},
    {"mp4-moov-first", "mp4", "-c:v mpeg4 -c:a aac -movflags +faststart"},
    {"mov-mpeg4-pcm", "mov", "-c:v mpeg4 -c:a pcm_s16le"},
    {"m4a-audio-only", "m4a", "-vn -c:a aac"},
    {"mkv-h264-vorbis", "mkv", "-c:v libx264 -preset ultrafast -c:a libvorbis"},
    {"mkv-audio-only", "mka", "-vn -c:a flac"},
    {"webm-vp8-opus", "webm", "-c:v libvpx -deadline realtime -c:a libopus"},
    {"mpeg1-system", "mpg", "-c:v mpeg1video -c:a mp2"},
    {"mpeg2-program", "vob", "-c:v mpeg2video -c:a ac3 -f vob"},
    {"ts-mpeg2-mp2", "ts", "-c:v mpeg2video -c:a mp2"},
    {"ts-h264-aac", "ts", "-c:v libx264 -preset ultrafast -c:a aac"},
    {"m2ts-h264-ac3", "m2ts", "-c:v libx264 -preset ultrafast -c:a ac3 -mpegts_m2ts_mode 1"},
};

// The header readers must answer for every file here, and agree with the discoverer on each
// field of the outline: the kinds of stream exactly, the length within a second.
TEST_F(MediaProbeOutlineTest, ContainerReadersAgreeWithTheDiscoverer) {
    std::vector<VideoJob> jobs;
    // Lengths alternate between cases so that both sides of a whole second are met.
    double seconds = 2.6;
    for (const auto& container : kContainers) {
        jobs.push_back({folder_ / (std::string(container.name) + "." + container.extension), seconds,
                        container.options});
        seconds = seconds < 4 ? 5.4 : 2.6;
    }
    ASSERT_TRUE(MakeVideos(jobs)) << "ffmpeg could not make the files";
    for (const auto& [path, seconds, options] : jobs) {
        const auto native = OutlineFromHeaders(path);
        const auto discovery = platform::media::DiscoverMediaFile(path);
        ASSERT_EQ(discovery.outcome, platform::media::DiscoveryOutcome::Described) << path;
        ASSERT_FALSE(discovery.streams.empty()) << path;
        const EnumVid discovered = OutlineOf(MapStreams(discovery.streams));
        ASSERT_TRUE(native.has_value()) << path << " was left to the discoverer";
        EXPECT_EQ(native->VideoType, discovered.VideoType) << path;
        EXPECT_EQ(native->AudioType, discovered.AudioType) << path;
        // The lengths themselves, before they are cut to whole seconds.
        MediaProbeHeaderFile header(path);
        const auto outline = ReadContainerOutline(header);
        ASSERT_TRUE(outline.has_value()) << path;
        ASSERT_TRUE(discovery.streams.front().lengthSeconds.has_value()) << path;
        const double discoveredSeconds = *discovery.streams.front().lengthSeconds;
        EXPECT_NEAR(outline->lengthSeconds, discoveredSeconds, 1.0) << path << " against " << discovered.Duration;
        EXPECT_NEAR(outline->lengthSeconds, seconds, 1.0) << path;
        EXPECT_EQ(native->Duration, discovered.Duration) << path << " (within a second, but cut alike here)";
    }
}

TEST_F(MediaProbeOutlineTest, LongFilmGetsHours) {
    // The length comes from the headers alone, so a long file costs no more than a short one.
    const auto path = folder_ / "long.mkv";
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=size=32x32:rate=1:duration=3725 -c:v libx264 -preset ultrafast", path));
    const auto native = OutlineFromHeaders(path);
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->Duration, "01:02:05");
    EXPECT_EQ(native->VideoType, "Video");
    EXPECT_EQ(native->AudioType, "");
}

TEST_F(MediaProbeOutlineTest, MatroskaWithoutDurationGoesToTheDiscoverer) {
    const auto path = folder_ / "live.webm";
    ASSERT_TRUE(MakeVideo(path, 2.2, "-c:v libvpx -deadline realtime -c:a libopus -live 1"));
    EXPECT_FALSE(OutlineFromHeaders(path).has_value());
    const EnumVid outline = ProbeMediaOutline(path);
    EXPECT_EQ(outline.VideoType, "Video");
    EXPECT_EQ(outline.AudioType, "Audio");
}

TEST_F(MediaProbeOutlineTest, OutlineOfFailuresAndAudioFiles) {
    EXPECT_EQ(ProbeMediaOutline(folder_ / "missing.avi").VideoType, "FILE NOT FOUND");
    const auto text = folder_.Write("notes.avi", std::string("RIFF\x10\0\0\0AVI LIST\xff\xff\xff\x7fhdrl", 24));
    EXPECT_FALSE(OutlineFromHeaders(text).has_value());
    EXPECT_EQ(ProbeMediaOutline(text).VideoType, "ERROR");
    const auto wave = folder_.Write("tone.wav", testsupport::WavBytes(8000, 1, 16, 3.5));
    const EnumVid outline = ProbeMediaOutline(wave);
    EXPECT_EQ(outline, OutlineOf(ProbeMediaFile(wave)));
    EXPECT_EQ(outline.Duration, "00:03");
    EXPECT_EQ(outline.AudioType, "Audio");
    EXPECT_EQ(outline.SamplesPerSec, "");
}

// Program and transport streams measure their length by time stamps, which stop one frame
// before the end: the last frame's own length belongs to it, so whole seconds stay whole.
TEST_F(MediaProbeOutlineTest, MpegStreamLengthsIncludeTheLastFrame) {
    struct LengthCase {
        const char* name;
        double seconds;
        const char* options;
        const char* shown;
    };
    const LengthCase cases[] = {
        {"ts-mpeg2-mp2.ts", 2.0, "-c:v mpeg2video -c:a mp2", "00:02"},
        {"ts-h264-aac.ts", 2.0, "-c:v libx264 -preset ultrafast -c:a aac", "00:02"},
        {"ts-h264-aac-short.ts", 2.9, "-c:v libx264 -preset ultrafast -c:a aac", "00:02"},
        {"ts-long.ts", 75.0, "-c:v mpeg2video -c:a mp2", "01:15"},
        {"ps-mpeg1-mp2.mpg", 2.0, "-c:v mpeg1video -c:a mp2", "00:02"},
        {"ps-mpeg2-ac3.vob", 2.0, "-c:v mpeg2video -c:a ac3 -f vob", "00:02"},
        // MP2 frames of 44.1 kHz end 2.4 ms short of 75 s; at 48 kHz they end on it.
        {"ps-long.mpg", 75.0, "-c:v mpeg1video -c:a mp2 -ar 48000", "01:15"},
        {"ps-video-only.mpg", 75.0, "-an -c:v mpeg1video", "01:15"},
        {"ps-b-frames.vob", 75.0, "-an -c:v mpeg2video -bf 2 -f vob", "01:15"},
        {"ps-b-frames-short.mpg", 2.96, "-an -c:v mpeg2video -bf 2", "00:02"},
        // Pictures of noise at a DVD's rate: few packets of each stream near either end.
        {"ps-high-rate.vob", 3.0, "-vf scale=720:576,noise=alls=60:allf=t+u -b:v 8M -c:v mpeg2video -c:a ac3 -f vob",
         "00:03"},
        {"ts-high-rate.ts", 3.0, "-vf scale=720:576,noise=alls=60:allf=t+u -b:v 8M -c:v mpeg2video -c:a mp2 -ar 48000",
         "00:03"},
    };
    std::vector<VideoJob> jobs;
    for (const auto& c : cases)
        jobs.push_back({folder_ / c.name, c.seconds, c.options});
    ASSERT_TRUE(MakeVideos(jobs)) << "ffmpeg could not make the files";
    for (const auto& c : cases) {
        const auto outline = OutlineFromHeaders(folder_ / c.name);
        ASSERT_TRUE(outline.has_value()) << c.name;
        EXPECT_EQ(outline->Duration, c.shown) << c.name;
        EXPECT_EQ(outline->VideoType, "Video") << c.name;
        EXPECT_EQ(outline->AudioType, std::string_view(c.options).find("-an") == std::string_view::npos ? "Audio" : "")
            << c.name;
    }
}

// Small pictures at a low rate: one packet of a program stream carries several pictures, and
// only the first that starts in it is stamped, so the steps between stamps are several
// pictures long. The pictures after the last stamp last one picture each, as the sequence
// header's frame rate says, not one of those steps each.
TEST_F(MediaProbeOutlineTest, ProgramStreamOfSeveralPicturesAPacketEndsOnItsLastPicture) {
    struct LengthCase {
        const char* name;
        double seconds;
        const char* options;
    };
    const LengthCase cases[] = {
        {"small-mpeg1.mpg", 3.0, "-vf scale=64:48 -c:v mpeg1video -c:a mp2"},
        {"small-mpeg1-long.mpg", 11.0, "-vf scale=64:48 -c:v mpeg1video -c:a mp2"},
        {"small-mpeg2-b-frames.mpg", 3.0, "-vf scale=64:48 -c:v mpeg2video -bf 2 -c:a mp2"},
        {"small-30fps.mpg", 3.0, "-vf scale=64:48 -r 30000/1001 -c:v mpeg1video -an"},
    };
    std::vector<VideoJob> jobs;
    for (const auto& c : cases)
        jobs.push_back({folder_ / c.name, c.seconds, c.options});
    ASSERT_TRUE(MakeVideos(jobs)) << "ffmpeg could not make the files";
    for (const auto& c : cases) {
        MediaProbeHeaderFile file(folder_ / c.name);
        const auto outline = ReadContainerOutline(file);
        ASSERT_TRUE(outline.has_value()) << c.name;
        // The sound's last MP2 frame may run a few milliseconds past the pictures.
        EXPECT_NEAR(outline->lengthSeconds, c.seconds, 0.04) << c.name;
    }
}

// Files cut short or damaged anywhere in their headers get a length no longer than the
// whole file's, or are left to the discoverer; none makes a reader run away.
TEST_F(MediaProbeOutlineTest, DamagedHeadersAreAnsweredOrLeftAlone) {
    const std::pair<const char*, const char*> kinds[] = {
        {"a.wmv", "-c:v wmv2 -c:a wmav2"}, {"a.avi", "-c:v mpeg4 -c:a libmp3lame"},
        {"a.mp4", "-c:v mpeg4 -c:a aac -movflags +faststart"}, {"a.mkv", "-c:v mpeg4 -c:a libvorbis"},
        {"a.mpg", "-c:v mpeg1video -c:a mp2"}, {"a.ts", "-c:v mpeg2video -c:a mp2"}};
    std::vector<VideoJob> jobs;
    for (const auto& [name, options] : kinds)
        jobs.push_back({folder_ / name, 3, options});
    ASSERT_TRUE(MakeVideos(jobs));
    for (const auto& [name, options] : kinds) {
        const auto path = folder_ / name;
        const std::string bytes = testsupport::ReadAll(path);
        const auto whole = OutlineFromHeaders(path);
        ASSERT_TRUE(whole.has_value()) << name;
        for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{17}, std::size_t{64}, std::size_t{500},
                                bytes.size() / 2}) {
            const auto damaged = folder_.Write(std::string("cut-") + name, bytes.substr(0, cut));
            const auto outline = OutlineFromHeaders(damaged);
            if (outline) {
                EXPECT_LE(SecondsOf(outline->Duration), SecondsOf(whole->Duration) + 1) << name << " cut at " << cut;
            }
        }
        for (std::size_t at = 0; at < std::min<std::size_t>(bytes.size(), 2048); at += 11) {
            std::string flipped = bytes;
            flipped[at] = static_cast<char>(~flipped[at]);
            const auto damaged = folder_.Write(std::string("flip-") + name, flipped);
            const auto outline = OutlineFromHeaders(damaged);
            if (outline) {
                EXPECT_GE(SecondsOf(outline->Duration), 0) << name << " flipped at " << at;
            }
        }
    }
}

std::string Be32Bytes(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Mp4Box(const std::string& type, const std::string& body) {
    return Be32Bytes(static_cast<std::uint32_t>(body.size() + 8)) + type + body;
}

// A movie header of 90 s at 1000 units a second, and one video track, behind `padding`.
std::string Mp4WithTracksBehind(const std::string& padding) {
    const std::string movieHeader = std::string(12, '\0') + Be32Bytes(1000) + Be32Bytes(90000);
    const std::string handler = std::string(8, '\0') + "vide" + std::string(12, '\0');
    const std::string track = Mp4Box("trak", Mp4Box("mdia", Mp4Box("hdlr", handler)));
    return Mp4Box("ftyp", std::string("isom\0\0\0\0", 8)) + Mp4Box("moov", Mp4Box("mvhd", movieHeader) + padding + track);
}

// Nesting is walked with a budget: a header of countless tiny boxes is given up on, not
// walked to its end.
TEST_F(MediaProbeOutlineTest, CountlessBoxesAreGivenUpOn) {
    const auto plain = folder_.Write("plain.mp4", Mp4WithTracksBehind(""));
    const auto outline = OutlineFromHeaders(plain);
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->Duration, "01:30");
    EXPECT_EQ(outline->VideoType, "Video");

    std::string tracks;
    for (int i = 0; i < 250; ++i)
        tracks += Mp4Box("trak", Mp4Box("mdia", [] {
            std::string boxes;
            for (int j = 0; j < 250; ++j)
                boxes += Mp4Box("free", "");
            return boxes;
        }()));
    const auto crowded = folder_.Write("crowded.mp4", Mp4WithTracksBehind(tracks));
    EXPECT_FALSE(OutlineFromHeaders(crowded).has_value());
}

} // namespace
