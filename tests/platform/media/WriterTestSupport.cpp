#include "WriterTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {

platform::media::AsfEncoderOutput WriterCapture::Output() {
    platform::media::AsfEncoderOutput output;
    output.header = [this](std::string header) {
        std::lock_guard lock(mutex_);
        header_ = std::move(header);
        changed_.notify_all();
    };
    output.packet = [this](std::string packet, bool) {
        std::lock_guard lock(mutex_);
        packetBytes_ += packet;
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

std::string WriterCapture::Stream() {
    std::lock_guard lock(mutex_);
    return header_ + packetBytes_;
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

HeardSound HearSound(const std::string& stream, const std::filesystem::path& folder) {
    const auto asf = folder / "captured.asf";
    const auto pcm = folder / "captured.pcm";
    {
        std::ofstream out(asf, std::ios::binary);
        out << stream;
    }
    constexpr int kRate = 8000;
    const std::string command = "ffmpeg -v error -y -i '" + asf.string() + "' -ac 1 -ar " +
                                std::to_string(kRate) + " -f s16le '" + pcm.string() + "'";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(pcm, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A sine wave swings well past a tenth of full scale within every millisecond.
    constexpr int kQuiet = 2000;
    constexpr int kWindow = kRate / 1000;
    int loudWindows = 0;
    int firstLoud = -1;
    int lastLoud = -1;
    const std::size_t samples = bytes.size() / 2;
    for (std::size_t start = 0; start + kWindow <= samples; start += kWindow) {
        int peak = 0;
        for (std::size_t i = start; i < start + kWindow; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, bytes.data() + 2 * i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        if (peak <= kQuiet)
            continue;
        const int window = static_cast<int>(start / kWindow);
        firstLoud = firstLoud < 0 ? window : firstLoud;
        lastLoud = window;
        ++loudWindows;
    }
    return {loudWindows / 1000.0, firstLoud < 0 ? 0.0 : (lastLoud - firstLoud + 1) / 1000.0};
}

} // namespace testsupport
