#pragma once
// Runs an ASF writer in a test and collects what it hands on.

#include "media/AsfEncoder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class WriterCapture {
public:
    platform::media::AsfEncoderOutput Output();

    // Waits until the header and `packets` packets have come; false when the time ran out.
    bool WaitFor(std::size_t packets, std::chrono::milliseconds timeout);
    bool WaitForTrackEnd(std::chrono::milliseconds timeout);

    std::string Header();
    std::size_t Packets();
    // The header and every packet so far, as one ASF stream a player could read.
    std::string Stream();
    int TrackEnds() const noexcept { return trackEnds_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string header_;
    std::string packetBytes_;
    std::size_t packets_ = 0;
    std::atomic<int> trackEnds_{0};
};

// Makes a media file with ffmpeg's test sources: `seconds` of a tone, with a test picture when
// `video`. Returns false when ffmpeg fails.
bool MakeTestMedia(const std::filesystem::path& file, int seconds, bool video);

// The sound of an ASF stream as ffmpeg decodes it: the seconds louder than quiet, and the
// seconds from the first loud moment to the last. Both -1 when ffmpeg cannot decode it.
struct HeardSound {
    double loud = -1;
    double span = -1;
};
// `folder` holds the files this takes.
HeardSound HearSound(const std::string& stream, const std::filesystem::path& folder);

} // namespace testsupport
