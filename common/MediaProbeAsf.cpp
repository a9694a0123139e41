// ASF (Windows Media) files: the file properties object gives the play length, the stream
// properties objects the kinds of stream; both lie in the header object at the start.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"

#include <set>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr auto kHeaderObject = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv;
constexpr auto kFileProperties = "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65"sv;
constexpr auto kStreamProperties = "\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65"sv;
constexpr auto kHeaderExtension = "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65"sv;
constexpr auto kExtendedStreamProperties = "\xCB\xA5\xE6\x14\x72\xC6\x32\x43\x83\x99\xA9\x69\x52\x06\x5B\x5A"sv;
constexpr auto kAudioMedia = "\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B"sv;
constexpr auto kVideoMedia = "\xC0\xEF\x19\xBC\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B"sv;

constexpr std::size_t kGuidBytes = 16;
constexpr std::size_t kObjectHeaderBytes = 24; // GUID and 64-bit size
constexpr std::size_t kHeaderObjectBytes = 30; // and the object count and two reserved bytes
constexpr std::uint64_t kMaxHeaderBytes = 1 << 20;
constexpr std::uint32_t kBroadcastFlag = 1;

// Calls `visit(guid, object)` for each whole object in `objects`; false when one overruns.
template <typename Visit>
bool ForEachObject(std::string_view objects, Visit visit) {
    std::size_t at = 0;
    while (at < objects.size()) {
        if (objects.size() - at < kObjectHeaderBytes)
            return false;
        const std::uint64_t size = Le64(objects, at + kGuidBytes);
        if (size < kObjectHeaderBytes || size > objects.size() - at)
            return false;
        visit(objects.substr(at, kGuidBytes), objects.substr(at, static_cast<std::size_t>(size)));
        at += static_cast<std::size_t>(size);
    }
    return true;
}

} // namespace

std::optional<MediaOutline> ReadAsfOutline(MediaProbeHeaderFile& file) {
    const std::string head = file.Read(0, kHeaderObjectBytes);
    if (head.size() < kHeaderObjectBytes || std::string_view(head).substr(0, kGuidBytes) != kHeaderObject)
        return std::nullopt;
    const std::uint64_t headerSize = Le64(head, kGuidBytes);
    if (headerSize < kHeaderObjectBytes || headerSize > kMaxHeaderBytes)
        return std::nullopt;
    const std::string header = file.Read(0, static_cast<std::size_t>(headerSize));
    if (header.size() != headerSize)
        return std::nullopt;

    MediaOutline outline;
    bool lengthKnown = false;
    std::set<std::uint16_t> streams;
    std::set<std::uint16_t> extendedStreams;
    bool extensionWhole = true;
    bool whole = ForEachObject(std::string_view(header).substr(kHeaderObjectBytes), [&](std::string_view guid,
                                                                                           std::string_view object) {
        if (guid == kFileProperties && object.size() >= 104) {
            const std::uint64_t playDuration = Le64(object, 64); // 100 ns units
            const std::uint64_t preroll = Le64(object, 80);      // milliseconds
            const std::uint32_t flags = Le32(object, 88);
            if (!(flags & kBroadcastFlag) && playDuration != 0) {
                outline.lengthSeconds = static_cast<double>(playDuration) / 1e7 - static_cast<double>(preroll) / 1e3;
                lengthKnown = outline.lengthSeconds > 0;
            }
        } else if (guid == kStreamProperties && object.size() >= 78) {
            const std::string_view type = object.substr(kObjectHeaderBytes, kGuidBytes);
            outline.hasAudio = outline.hasAudio || type == kAudioMedia;
            outline.hasVideo = outline.hasVideo || type == kVideoMedia;
            streams.insert(Le16(object, 72) & 0x7F);
        } else if (guid == kHeaderExtension && object.size() >= 46) {
            const std::uint32_t dataSize = Le32(object, 42);
            if (dataSize != object.size() - 46) {
                extensionWhole = false;
                return;
            }
            extensionWhole = ForEachObject(object.substr(46), [&](std::string_view inner, std::string_view body) {
                if (inner == kExtendedStreamProperties && body.size() >= 74)
                    extendedStreams.insert(Le16(body, 72) & 0x7F);
            });
        }
    });
    // A stream described only in the header extension is one this reader does not know.
    for (const auto number : extendedStreams)
        whole = whole && streams.contains(number);
    if (!whole || !extensionWhole || !lengthKnown)
        return std::nullopt;
    return outline;
}
