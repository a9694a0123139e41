// MP4 and QuickTime files: the movie header in the "moov" box gives the play length, and the
// handler of each track's media its kind. The boxes are walked header by header, so that the
// large sample tables of a long film are never read.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"

#include <string_view>

namespace {

constexpr int kMaxBoxesPerLevel = 256;
constexpr std::size_t kFullHeaderBodyBytes = 32; // enough for a version 1 movie header

constexpr int kMaxReads = 4096;

// The file with a budget of reads, so that a file of countless tiny nested boxes ends soon.
class BoxFile {
public:
    explicit BoxFile(MediaProbeHeaderFile& file) : file_(file) {}
    std::uint64_t Size() const noexcept { return file_.Size(); }
    // Nothing once the budget is spent, which ends every walk as a broken file would.
    std::string Read(std::uint64_t at, std::size_t count) {
        if (reads_ == kMaxReads)
            return {};
        ++reads_;
        return file_.Read(at, count);
    }

private:
    MediaProbeHeaderFile& file_;
    int reads_ = 0;
};

struct Box {
    std::string type;
    std::uint64_t bodyStart = 0;
    std::uint64_t end = 0;
};

// The box at `at`, which must end by `limit`; a size of 0 runs to `limit`.
std::optional<Box> ReadBox(BoxFile& file, std::uint64_t at, std::uint64_t limit) {
    const std::string header = file.Read(at, 16);
    if (header.size() < 8)
        return std::nullopt;
    std::uint64_t size = Be32(header, 0);
    std::uint64_t headerBytes = 8;
    if (size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        size = Be64(header, 8);
        headerBytes = 16;
    } else if (size == 0) {
        size = limit - at;
    }
    if (size < headerBytes || size > limit - at)
        return std::nullopt;
    return Box{header.substr(4, 4), at + headerBytes, at + size};
}

// Calls `visit(box)` for each box inside [begin, end) until it returns false; false when a
// box overruns or there are too many.
template <typename Visit>
bool ForEachBox(BoxFile& file, std::uint64_t begin, std::uint64_t end, Visit visit) {
    std::uint64_t at = begin;
    for (int count = 0; at < end; ++count) {
        const auto box = ReadBox(file, at, end);
        if (!box || count == kMaxBoxesPerLevel)
            return false;
        if (!visit(*box))
            return true;
        at = box->end;
    }
    return true;
}

struct MovieTime {
    std::uint32_t scale = 0; // units per second
    std::uint64_t duration = 0;
};

// Timescale and duration of a movie or media header (version 0 or 1).
std::optional<MovieTime> TimeOf(BoxFile& file, const Box& box) {
    const std::string body = file.Read(box.bodyStart, kFullHeaderBodyBytes);
    if (body.size() < 4 || box.end - box.bodyStart < 20)
        return std::nullopt;
    if (body[0] == 0 && body.size() >= 20)
        return MovieTime{Be32(body, 12), Be32(body, 16)};
    if (body[0] == 1 && body.size() >= 32 && box.end - box.bodyStart >= 32)
        return MovieTime{Be32(body, 20), Be64(body, 24)};
    return std::nullopt;
}

// Marks the kind of the track's media from the handler in its "mdia" box.
bool ReadTrackKind(BoxFile& file, const Box& track, MediaOutline& outline) {
    bool mediaWhole = true;
    const bool trackWhole = ForEachBox(file, track.bodyStart, track.end, [&](const Box& media) {
        if (media.type != "mdia")
            return true;
        mediaWhole = ForEachBox(file, media.bodyStart, media.end, [&](const Box& part) {
            if (part.type != "hdlr" || part.end - part.bodyStart < 12)
                return true;
            const std::string handler = file.Read(part.bodyStart + 8, 4);
            outline.hasVideo = outline.hasVideo || handler == "vide";
            outline.hasAudio = outline.hasAudio || handler == "soun";
            return false;
        });
        return false;
    });
    return trackWhole && mediaWhole;
}

bool IsMp4Signature(std::string_view type) {
    static constexpr std::string_view kFirstBoxes[] = {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    for (const auto known : kFirstBoxes)
        if (known == type)
            return true;
    return false;
}

} // namespace

std::optional<MediaOutline> ReadMp4Outline(MediaProbeHeaderFile& headerFile) {
    BoxFile file(headerFile);
    const auto first = ReadBox(file, 0, file.Size());
    if (!first || !IsMp4Signature(first->type))
        return std::nullopt;
    std::optional<Box> movie;
    if (!ForEachBox(file, 0, file.Size(), [&](const Box& box) {
            if (box.type == "moov")
                movie = box;
            return !movie;
        }) || !movie)
        return std::nullopt;

    MediaOutline outline;
    MovieTime movieTime;
    bool understood = true;
    const bool whole = ForEachBox(file, movie->bodyStart, movie->end, [&](const Box& box) {
        if (box.type == "mvhd") {
            movieTime = TimeOf(file, box).value_or(MovieTime{});
        } else if (box.type == "mvex" || box.type == "cmov") {
            understood = false; // fragments or a compressed header: the length lies elsewhere
        } else if (box.type == "trak") {
            understood = understood && ReadTrackKind(file, box, outline);
        }
        return understood;
    });
    // No duration, or the all-ones "unknown" of either header version.
    if (!whole || !understood || movieTime.scale == 0 || movieTime.duration == 0 ||
        movieTime.duration == 0xFFFFFFFF || movieTime.duration == ~std::uint64_t{0})
        return std::nullopt;
    outline.lengthSeconds = static_cast<double>(movieTime.duration) / movieTime.scale;
    return outline;
}
