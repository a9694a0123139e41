// Matroska and WebM files: the segment's "Info" element gives the duration and its time
// scale, the "Tracks" element the kind of each track. Both come before the first cluster in
// the files muxers write; a file that keeps them elsewhere, or has no duration, is left to
// the discoverer.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace {

// IDs keep their length marker, as ReadVint returns them with keepMarker, so each constant matches
// the element's header bytes as they stand in the file.
constexpr std::uint32_t kEbmlHeader = 0x1A45DFA3;
constexpr std::uint32_t kDocType = 0x4282;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kInfo = 0x1549A966;
constexpr std::uint32_t kTimecodeScale = 0x2AD7B1;
constexpr std::uint32_t kDuration = 0x4489;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCluster = 0x1F43B675;

// The value ReadVint gives for a size whose data bits are all ones.
constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
// These caps bound the bodies read whole into memory; a larger element is treated as unreadable.
constexpr std::uint64_t kMaxHeaderBytes = 4096;
constexpr std::uint64_t kMaxInfoBytes = 64 * 1024;
constexpr std::uint64_t kMaxTracksBytes = 1 << 20;
constexpr int kMaxTopElements = 64;

// A header parsed at some offset: headerBytes is the ID's length plus the size's length, so the
// body begins that many bytes after the header's start.
struct Element {
    std::uint32_t id = 0;
    std::uint64_t size = 0; // kUnknownSize when the element runs to the end of its parent
    std::size_t headerBytes = 0;
};

// A variable-length number at `at`: its value (with the length marker kept for an ID) and
// its length in bytes; nothing when it does not fit in `bytes` or `maxLength`.
std::optional<std::pair<std::uint64_t, std::size_t>> ReadVint(std::string_view bytes, std::size_t at,
                                                              std::size_t maxLength, bool keepMarker) {
    if (at >= bytes.size())
        return std::nullopt;
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    if (first == 0)
        return std::nullopt;
    // The length is the count of leading zero bits of the first byte plus one: 0x81 gives 1 byte,
    // 0x40 gives 2, 0x1A gives 4. A zero first byte would need more than eight bytes and is
    // refused above.
    const auto length = static_cast<std::size_t>(std::countl_zero(first)) + 1;
    if (length > maxLength || length > bytes.size() - at)
        return std::nullopt;
    // Without the marker only the low (8 - length) bits stay: for 0x81, length 1, the mask 0x7F
    // leaves 1.
    std::uint64_t value = keepMarker ? first : first & (0xFFu >> length);
    // Tracked so that a size whose data bits are all set, such as the single byte 0xFF, becomes
    // kUnknownSize.
    bool allOnes = value == (0xFFu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + i]);
        allOnes = allOnes && byte == 0xFF;
        value = (value << 8) | byte;
    }
    if (!keepMarker && allOnes)
        value = kUnknownSize;
    return std::pair{value, length};
}

std::optional<Element> ReadElement(std::string_view bytes, std::size_t at) {
    // An ID takes at most four bytes, a size at most eight, and the size follows the ID directly.
    const auto id = ReadVint(bytes, at, 4, true);
    if (!id)
        return std::nullopt;
    const auto size = ReadVint(bytes, at + id->second, 8, false);
    if (!size)
        return std::nullopt;
    return Element{static_cast<std::uint32_t>(id->first), size->first, id->second + size->second};
}

// Calls `visit(id, body)` for each child in `body`; false when one overruns.
template <typename Visit>
bool ForEachChild(std::string_view body, Visit visit) {
    std::size_t at = 0;
    while (at < body.size()) {
        const auto element = ReadElement(body, at);
        // Subtracting instead of adding keeps a huge size from overflowing; an unknown size, being
        // all ones, fails here too.
        if (!element || element->size > body.size() - at - element->headerBytes)
            return false;
        visit(element->id, body.substr(at + element->headerBytes, static_cast<std::size_t>(element->size)));
        at += element->headerBytes + static_cast<std::size_t>(element->size);
    }
    return true;
}

// Big-endian, from at most the first eight bytes: 0x0F 0x42 0x40 gives 1000000, and an empty body
// gives 0.
std::uint64_t UnsignedOf(std::string_view body) {
    std::uint64_t value = 0;
    for (const char c : body.substr(0, 8))
        value = (value << 8) | static_cast<std::uint8_t>(c);
    return value;
}

// A float element is 4 or 8 big-endian bytes whose bits are copied into the matching type; any
// other size gives nothing.
std::optional<double> FloatOf(std::string_view body) {
    if (body.size() == 4) {
        const std::uint32_t bits = Be32(body, 0);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    if (body.size() == 8) {
        const std::uint64_t bits = Be64(body, 0);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return std::nullopt;
}

// The body of the element whose header starts at `at` in the file, when it is no larger than `cap`.
std::optional<std::string> ReadBody(MediaProbeHeaderFile& file, std::uint64_t at, const Element& element,
                                    std::uint64_t cap) {
    // An unknown size fails together with the cap, and a short read near the end of the file gives
    // nothing.
    if (element.size == kUnknownSize || element.size > cap)
        return std::nullopt;
    std::string body = file.Read(at + element.headerBytes, static_cast<std::size_t>(element.size));
    if (body.size() != element.size)
        return std::nullopt;
    return body;
}

} // namespace

std::optional<MediaOutline> ReadMatroskaOutline(MediaProbeHeaderFile& file) {
    // Twelve bytes hold the longest header: a four-byte ID and an eight-byte size.
    const std::string head = file.Read(0, 12);
    const auto ebml = ReadElement(head, 0);
    if (!ebml || ebml->id != kEbmlHeader)
        return std::nullopt;
    const auto header = ReadBody(file, 0, *ebml, kMaxHeaderBytes);
    if (!header)
        return std::nullopt;
    std::string_view docType;
    // The DocType may be padded with zero bytes, so it is cut at the first one; a broken child
    // element rejects the file.
    if (!ForEachChild(*header, [&](std::uint32_t id, std::string_view body) {
            if (id == kDocType)
                docType = body.substr(0, body.find('\0'));
        }) ||
        (docType != "matroska" && docType != "webm"))
        return std::nullopt;

    // The segment must follow the EBML header directly.
    const std::uint64_t segmentAt = ebml->headerBytes + ebml->size;
    const auto segment = ReadElement(file.Read(segmentAt, 12), 0);
    if (!segment || segment->id != kSegment)
        return std::nullopt;
    const std::uint64_t bodyStart = segmentAt + segment->headerBytes;
    // An unknown or overlong segment size is clamped to the end of the file.
    const std::uint64_t bodyEnd = segment->size == kUnknownSize || segment->size > file.Size() - bodyStart
                                      ? file.Size()
                                      : bodyStart + segment->size;

    MediaOutline outline;
    std::optional<double> duration;
    // The time scale used when Info gives none: a million nanoseconds per tick, so the duration
    // counts milliseconds.
    std::uint64_t timecodeScale = 1'000'000;
    bool tracksSeen = false;
    std::uint64_t at = bodyStart;
    // The walk stops at the segment's end, after kMaxTopElements elements, or once both a duration
    // and the tracks are found.
    for (int count = 0; at < bodyEnd && count < kMaxTopElements && !(duration && tracksSeen); ++count) {
        const auto element = ReadElement(file.Read(at, 12), 0);
        // A cluster begins media data, and an element of unknown size cannot be stepped over.
        if (!element || element->id == kCluster || element->size == kUnknownSize)
            break;
        if (element->id == kInfo) {
            const auto body = ReadBody(file, at, *element, kMaxInfoBytes);
            // A later TimecodeScale or Duration overwrites an earlier one; a Duration of any size
            // other than 4 or 8 resets the duration to nothing.
            if (!body || !ForEachChild(*body, [&](std::uint32_t id, std::string_view value) {
                    if (id == kTimecodeScale)
                        timecodeScale = UnsignedOf(value);
                    else if (id == kDuration)
                        duration = FloatOf(value);
                }))
                return std::nullopt;
        } else if (element->id == kTracks) {
            const auto body = ReadBody(file, at, *element, kMaxTracksBytes);
            bool entriesWhole = true;
            // Children other than track entries are skipped; TrackType 1 marks video and 2 audio.
            // A Tracks element without entries still counts as seen.
            if (!body || !ForEachChild(*body, [&](std::uint32_t id, std::string_view entry) {
                    if (id != kTrackEntry)
                        return;
                    entriesWhole = entriesWhole && ForEachChild(entry, [&](std::uint32_t field, std::string_view value) {
                        if (field != kTrackType)
                            return;
                        const std::uint64_t type = UnsignedOf(value);
                        outline.hasVideo = outline.hasVideo || type == 1;
                        outline.hasAudio = outline.hasAudio || type == 2;
                    });
                }) || !entriesWhole)
                return std::nullopt;
            tracksSeen = true;
        }
        // The checks are ordered so that neither subtraction underflows; an element running past
        // the segment ends the walk instead of failing it.
        if (element->headerBytes > bodyEnd - at || element->size > bodyEnd - at - element->headerBytes)
            break;
        at += element->headerBytes + element->size;
    }
    // The negated comparison also refuses a duration that is not a number.
    if (!duration || !tracksSeen || timecodeScale == 0 || !(*duration > 0))
        return std::nullopt;
    // The duration counts ticks of timecodeScale nanoseconds: 1500.0 ticks at 1,000,000 gives 1.5
    // seconds.
    outline.lengthSeconds = *duration * static_cast<double>(timecodeScale) / 1e9;
    return outline;
}
