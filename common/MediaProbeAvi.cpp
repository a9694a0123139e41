// AVI files: the stream headers in the "hdrl" list give each stream's kind and its length in
// its own time units; the file plays as long as its longest stream.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::uint64_t kMaxHeaderListBytes = 1 << 20;
constexpr int kMaxLeadingChunks = 16;

struct Chunk {
    std::string_view id;
    std::string_view body;
};

// Calls `visit(chunk)` for each whole chunk of `list`; false when one overruns.
template <typename Visit>
bool ForEachChunk(std::string_view list, Visit visit) {
    std::size_t at = 0;
    while (at < list.size() && list.size() - at >= kChunkHeaderBytes) {
        const std::uint32_t size = Le32(list, at + 4);
        if (size > list.size() - at - kChunkHeaderBytes)
            return false;
        visit(Chunk{list.substr(at, 4), list.substr(at + kChunkHeaderBytes, size)});
        at += kChunkHeaderBytes + size + (size & 1);
    }
    return true;
}

bool IsList(const Chunk& chunk, std::string_view type) {
    return chunk.id == "LIST" && chunk.body.size() >= 4 && chunk.body.substr(0, 4) == type;
}

// The "hdrl" list's body without its type, found among the first chunks after the file header.
std::optional<std::string> HeaderList(MediaProbeHeaderFile& file) {
    std::uint64_t at = 12;
    for (int i = 0; i < kMaxLeadingChunks; ++i) {
        const std::string header = file.Read(at, 12);
        if (header.size() < 12)
            return std::nullopt;
        const std::uint32_t size = Le32(header, 4);
        if (header.compare(0, 4, "LIST") == 0 && header.compare(8, 4, "hdrl") == 0) {
            if (size < 4 || size > kMaxHeaderListBytes)
                return std::nullopt;
            std::string body = file.Read(at + 12, size - 4);
            if (body.size() != size - 4)
                return std::nullopt;
            return body;
        }
        at += kChunkHeaderBytes + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace

std::optional<MediaOutline> ReadAviOutline(MediaProbeHeaderFile& file) {
    const std::string head = file.Read(0, 12);
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "AVI ") != 0)
        return std::nullopt;
    const auto list = HeaderList(file);
    if (!list)
        return std::nullopt;
    MediaOutline outline;
    bool lengthKnown = false;
    bool streamsWhole = true;
    const bool whole = ForEachChunk(*list, [&](const Chunk& chunk) {
        if (!IsList(chunk, "strl"))
            return;
        streamsWhole = streamsWhole && ForEachChunk(chunk.body.substr(4), [&](const Chunk& inner) {
            if (inner.id != "strh" || inner.body.size() < 36)
                return;
            const std::string_view type = inner.body.substr(0, 4);
            const std::uint32_t scale = Le32(inner.body, 20);
            const std::uint32_t rate = Le32(inner.body, 24);
            const std::uint32_t length = Le32(inner.body, 32);
            const bool video = type == "vids";
            const bool audio = type == "auds";
            outline.hasVideo = outline.hasVideo || video;
            outline.hasAudio = outline.hasAudio || audio;
            if ((video || audio) && rate != 0 && scale != 0) {
                const double seconds = static_cast<double>(length) * scale / rate;
                outline.lengthSeconds = std::max(outline.lengthSeconds, seconds);
                lengthKnown = true;
            }
        });
    });
    if (!whole || !streamsWhole || !lengthKnown)
        return std::nullopt;
    return outline;
}
