#pragma once
// The play length of an MPEG program or transport stream from the presentation time stamps
// of its packets: from the earliest stamp near the start of the file to the latest one near
// its end, plus the length of the frame that latest stamp opens. The stamps alone stop one
// frame short: a 2-second clip at 25 frames a second has its last stamp at 1.96 s.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

// The stamps seen in one stretch of a file (its start or its end), in 90 kHz ticks.
class StampWindow {
public:
    // A stamp of the stream `stream` (a packet id or a stream number), in file order.
    void Note(int stream, std::uint64_t stamp);
    // The stream's pictures run on to `frames` frames after its stamp `stamp`: pictures that
    // follow the last stamped one carry no stamp of their own. A frame lasts `frameTicks`, or,
    // when 0 (not known), the stream's shortest step between two stamps.
    void NoteFramesAfter(int stream, std::uint64_t stamp, int frames, std::uint64_t frameTicks = 0);
    bool Empty() const noexcept { return !earliest_; }
    // Whether this window shows the same streams as `other`, each with a step of its own here
    // (two stamps a frame apart): then its end does not hang on stamps outside it.
    bool StepsEveryStreamOf(const StampWindow& other) const;
    std::size_t StreamCount() const noexcept { return streams_.size(); }

    // The earliest stamp, and the latest with its frame's length added.
    std::optional<std::uint64_t> Earliest() const noexcept { return earliest_; }
    std::optional<std::uint64_t> End() const noexcept;

private:
    std::optional<std::uint64_t> earliest_;
    std::optional<std::uint64_t> latest_;
    // The shortest step from one stamp of a stream to a later one of the same stream: one
    // frame (of the video, or of the audio's packets when there is no video). 0: none seen.
    std::uint64_t shortestStep_ = 0;
    struct FramesAfter {
        std::uint64_t stamp = 0;
        int frames = 0;
        std::uint64_t frameTicks = 0;  // 0: not known
    };
    struct Stream {
        std::uint64_t previous = 0;
        std::uint64_t shortestStep = 0;
        std::optional<FramesAfter> framesAfter;
    };
    std::map<int, Stream> streams_;
};

// Seconds from the start window's earliest stamp to the end window's end; nothing when either
// holds no stamp or the clock went back (joined recordings, or a wrap of the 33-bit clock say
// nothing of the length from the two ends alone).
std::optional<double> PlayLengthSeconds(const StampWindow& start, const StampWindow& end);

// The presentation time stamp in the five bytes at `at` of `bytes` (the caller checked them).
std::uint64_t StampAt(std::string_view bytes, std::size_t at);
