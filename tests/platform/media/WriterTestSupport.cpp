#include "WriterTestSupport.h"

#include <cstdlib>

namespace testsupport {

platform::media::AsfEncoderOutput WriterCapture::Output() {
    platform::media::AsfEncoderOutput output;
    output.header = [this](std::string header) {
        std::lock_guard lock(mutex_);
        header_ = std::move(header);
        changed_.notify_all();
    };
    output.packet = [this](std::string, bool) {
        std::lock_guard lock(mutex_);
        ++packets_;
        changed_.notify_all();
    };
    output.trackEnded = [this] {
        std::lock_guard lock(mutex_);
        ++trackEnds_;
        changed_.notify_all();
    };
    return output;
}

bool WriterCapture::WaitFor(std::size_t packets, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return !header_.empty() && packets_ >= packets; });
}

bool WriterCapture::WaitForTrackEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return trackEnds_ > 0; });
}

std::string WriterCapture::Header() {
    std::lock_guard lock(mutex_);
    return header_;
}

std::size_t WriterCapture::Packets() {
    std::lock_guard lock(mutex_);
    return packets_;
}

bool MakeTestMedia(const std::filesystem::path& file, int seconds, bool video) {
    const auto duration = std::to_string(seconds);
    std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + duration;
    if (video)
        command += " -f lavfi -i testsrc=size=320x240:rate=25:duration=" + duration +
                   " -c:v mpeg4 -q:v 5 -c:a mp3 -shortest";
    else
        command += " -ac 2";
    command += " '" + file.string() + "'";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(file);
}

} // namespace testsupport
