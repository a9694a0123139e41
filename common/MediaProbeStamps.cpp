/*
 * Gathers the presentation stamps of one stretch of a file into a StampWindow and turns two such
 * windows into a play length. Note keeps the earliest and latest stamp and each stream's shortest
 * forward step. NoteFramesAfter adds pictures that run on past the last stamp. End extends the
 * latest stamp by one step or by those pictures. PlayLengthSeconds divides the span from the start
 * window's earliest stamp to the end window's End by 90 kHz.
 */
#include "MediaProbeStamps.h"

#include <algorithm>

namespace {

constexpr double kTicksPerSecond = 90000;
// Steps longer than this are gaps in the recording, not the length of one frame or packet.
constexpr std::uint64_t kLongestFrameTicks = 45000;

} // namespace

namespace {

// The shortest of two steps, where 0 stands for none.
std::uint64_t Shorter(std::uint64_t a, std::uint64_t b) {
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

} // namespace

void StampWindow::Note(int stream, std::uint64_t stamp) {
    earliest_ = earliest_ ? std::min(*earliest_, stamp) : stamp;
    latest_ = latest_ ? std::max(*latest_, stamp) : stamp;
    // A stream's first stamp only sets its previous stamp, so no step is measured from the default
    // 0.
    const auto [at, first] = streams_.try_emplace(stream);
    Stream& seen = at->second;
    // Frames out of order (B-frames) give steps back and several frames forward; the shortest
    // step forward is one frame.
    if (!first && stamp > seen.previous && stamp - seen.previous <= kLongestFrameTicks) {
        seen.shortestStep = Shorter(seen.shortestStep, stamp - seen.previous);
        // The window's step is the shortest over all streams.
        shortestStep_ = Shorter(shortestStep_, seen.shortestStep);
    }
    seen.previous = stamp;
}

void StampWindow::NoteFramesAfter(int stream, std::uint64_t stamp, int frames, std::uint64_t frameTicks) {
    streams_[stream].framesAfter = FramesAfter{stamp, frames, frameTicks};
}

bool StampWindow::StepsEveryStreamOf(const StampWindow& other) const {
    return streams_.size() == other.streams_.size() &&
           std::all_of(streams_.begin(), streams_.end(), [&](const auto& stream) {
               return stream.second.shortestStep > 0 && other.streams_.count(stream.first) == 1;
           });
}

std::optional<std::uint64_t> StampWindow::End() const noexcept {
    if (!latest_)
        return std::nullopt;
    // At 25 frames a second the step is 3600 ticks, so a last stamp of 176400 (1.96 s) ends at
    // 180000 (2 s).
    std::uint64_t end = *latest_ + shortestStep_;
    for (const auto& [id, stream] : streams_) {
        if (!stream.framesAfter)
            continue;
        const FramesAfter& after = *stream.framesAfter;
        // A stream with neither a known frame length nor a step of its own adds nothing.
        const std::uint64_t frame = after.frameTicks > 0 ? after.frameTicks : stream.shortestStep;
        if (frame > 0)
            end = std::max(end, after.stamp + static_cast<std::uint64_t>(after.frames) * frame);
    }
    return end;
}

std::optional<double> PlayLengthSeconds(const StampWindow& start, const StampWindow& end) {
    const auto first = start.Earliest();
    const auto last = end.End();
    if (!first || !last || *last < *first)
        return std::nullopt;
    return static_cast<double>(*last - *first) / kTicksPerSecond;
}

std::uint64_t StampAt(std::string_view b, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<std::uint8_t>(b[at + i])}; };
    // The shifts drop the three marker bits, leaving 3 + 8 + 7 + 8 + 7 = 33 bits of stamp.
    return ((byte(0) >> 1) & 7) << 30 | byte(1) << 22 | (byte(2) >> 1) << 15 | byte(3) << 7 | byte(4) >> 1;
}
