// MPEG transport streams (188-byte packets, or 192 with a time code before each as on
// Blu-ray): the program map names the kinds of stream, and the play length comes from the
// presentation time stamps of its streams at the start and the end of the file (or, in a
// file without them, from the first to the last program clock reference).
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"
#include "MediaProbeStamps.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

// How much of each end is read: a first look that holds the tables and stamps of most files,
// and a wider one for files whose packets of a stream lie further apart.
constexpr std::size_t kFirstWindowBytes = 32 * 1024;
constexpr std::size_t kWidestWindowBytes = 128 * 1024;
constexpr std::size_t kPacketBytes = 188;
constexpr char kSync = 0x47;
constexpr int kSyncChecks = 4;
constexpr double kTicksPerSecond = 90000;
constexpr std::uint16_t kNoPid = 0xFFFF;

struct Layout {
    std::size_t stride = 0; // 188 or 192
    std::size_t offset = 0; // of the first sync byte
};

bool SyncsAt(std::string_view bytes, std::size_t at, std::size_t stride) {
    for (int i = 0; i < kSyncChecks; ++i, at += stride)
        if (at >= bytes.size() || bytes[at] != kSync)
            return false;
    return true;
}

// The packet layout from `from` on: the first place where several packets in a row begin
// with the sync byte.
std::optional<Layout> FindLayout(std::string_view bytes, std::size_t from, std::size_t maxShift) {
    for (std::size_t shift = 0; shift < maxShift && from + shift < bytes.size(); ++shift)
        for (const std::size_t stride : {kPacketBytes, kPacketBytes + 4})
            if (SyncsAt(bytes, from + shift, stride))
                return Layout{stride, from + shift};
    return std::nullopt;
}

// Calls `visit(pid, packet)` for each whole packet of `bytes` laid out as `layout`.
template <typename Visit>
void ForEachPacket(std::string_view bytes, const Layout& layout, Visit visit) {
    for (std::size_t at = layout.offset; bytes.size() - at >= kPacketBytes; at += layout.stride) {
        if (bytes[at] != kSync)
            return;
        const std::string_view packet = bytes.substr(at, kPacketBytes);
        visit(static_cast<std::uint16_t>(Be16(packet, 1) & 0x1FFF), packet);
        if (bytes.size() - at < layout.stride)
            return;
    }
}

// The payload of a packet, or empty.
std::string_view PayloadOf(std::string_view packet) {
    const auto control = (static_cast<std::uint8_t>(packet[3]) >> 4) & 3;
    std::size_t start = 4;
    if (control & 2)
        start += 1 + static_cast<std::uint8_t>(packet[4]);
    if (!(control & 1) || start >= packet.size())
        return {};
    return packet.substr(start);
}

// The body of a table section that starts in this packet and ends in it, from its table id
// to the end of its section (the CRC left off); empty otherwise.
std::string_view SectionOf(std::string_view packet, std::uint8_t tableId) {
    if (!(static_cast<std::uint8_t>(packet[1]) & 0x40)) // no section starts here
        return {};
    const std::string_view payload = PayloadOf(packet);
    if (payload.empty())
        return {};
    const std::size_t start = 1 + static_cast<std::uint8_t>(payload[0]);
    if (payload.size() < start + 3 || static_cast<std::uint8_t>(payload[start]) != tableId)
        return {};
    const std::size_t length = Be16(payload, start + 1) & 0x0FFF;
    if (length < 9 || length > payload.size() - start - 3)
        return {};
    return payload.substr(start, 3 + length - 4);
}

std::optional<std::uint64_t> ClockReferenceOf(std::string_view packet) {
    const auto control = (static_cast<std::uint8_t>(packet[3]) >> 4) & 3;
    if (!(control & 2) || static_cast<std::uint8_t>(packet[4]) < 7 || !(static_cast<std::uint8_t>(packet[5]) & 0x10))
        return std::nullopt;
    return std::uint64_t{Be32(packet, 6)} << 1 | (static_cast<std::uint8_t>(packet[10]) >> 7);
}

enum class StreamKind { Video, Audio, Other, Unknown };

StreamKind KindOf(std::uint8_t type, std::string_view descriptors) {
    switch (type) {
    case 0x01: case 0x02: case 0x10: case 0x1B: case 0x24: case 0x42: case 0xD1: case 0xEA:
        return StreamKind::Video;
    case 0x03: case 0x04: case 0x0F: case 0x11: case 0x1C: case 0x81: case 0x87:
        return StreamKind::Audio;
    case 0x05: case 0x0D: case 0x15: case 0x86:
        return StreamKind::Other; // private sections, DSM-CC, metadata, splice information
    case 0x06:
        break;
    default:
        return StreamKind::Unknown;
    }
    // Private data: the descriptors say what it carries.
    for (std::size_t at = 0; descriptors.size() - at >= 2;) {
        const auto tag = static_cast<std::uint8_t>(descriptors[at]);
        const std::size_t length = static_cast<std::uint8_t>(descriptors[at + 1]);
        if (tag == 0x6A || tag == 0x7A || tag == 0x7B || tag == 0x7C) // AC-3, E-AC-3, DTS, AAC
            return StreamKind::Audio;
        if (tag == 0x56 || tag == 0x59) // teletext, subtitles
            return StreamKind::Other;
        if (length > descriptors.size() - at - 2)
            break;
        at += 2 + length;
    }
    return StreamKind::Unknown;
}

struct Program {
    std::uint16_t pcrPid = kNoPid;
    bool video = false;
    bool audio = false;
    std::vector<std::uint16_t> streamPids; // of its video and audio
};

// The first program of the stream map in `bytes`; nothing when a stream's kind is unknown.
std::optional<Program> FindProgram(std::string_view bytes, const Layout& layout) {
    std::uint16_t mapPid = kNoPid;
    std::optional<Program> program;
    bool unknown = false;
    ForEachPacket(bytes, layout, [&](std::uint16_t pid, std::string_view packet) {
        if (program || unknown)
            return;
        if (pid == 0 && mapPid == kNoPid) {
            const std::string_view table = SectionOf(packet, 0x00);
            for (std::size_t at = 8; table.size() >= at + 4; at += 4) {
                if (Be16(table, at) != 0) { // program 0 points at the network table
                    mapPid = Be16(table, at + 2) & 0x1FFF;
                    break;
                }
            }
        } else if (pid == mapPid) {
            const std::string_view table = SectionOf(packet, 0x02);
            if (table.size() < 12)
                return;
            Program found;
            found.pcrPid = Be16(table, 8) & 0x1FFF;
            std::size_t at = 12 + (Be16(table, 10) & 0x0FFF);
            while (table.size() >= at + 5) {
                const auto type = static_cast<std::uint8_t>(table[at]);
                const std::size_t infoLength = Be16(table, at + 3) & 0x0FFF;
                if (infoLength > table.size() - at - 5) {
                    unknown = true;
                    return;
                }
                const auto pid = static_cast<std::uint16_t>(Be16(table, at + 1) & 0x1FFF);
                switch (KindOf(type, table.substr(at + 5, infoLength))) {
                case StreamKind::Video: found.video = true; found.streamPids.push_back(pid); break;
                case StreamKind::Audio: found.audio = true; found.streamPids.push_back(pid); break;
                case StreamKind::Other: break;
                case StreamKind::Unknown: unknown = true; return;
                }
                at += 5 + infoLength;
            }
            program = found;
        }
    });
    return unknown ? std::nullopt : program;
}

std::optional<std::uint64_t> ClockReference(std::string_view bytes, const Layout& layout, std::uint16_t pid,
                                            bool last) {
    std::optional<std::uint64_t> found;
    ForEachPacket(bytes, layout, [&](std::uint16_t packetPid, std::string_view packet) {
        if (packetPid != pid || (found && !last))
            return;
        if (const auto clock = ClockReferenceOf(packet))
            found = clock;
    });
    return found;
}

// The presentation time stamps of the packets of `program`'s streams that start a packet of
// the stream (the MPEG-2 packet header with its stamp flag).
StampWindow StampsOf(std::string_view bytes, const Layout& layout, const Program& program) {
    StampWindow stamps;
    ForEachPacket(bytes, layout, [&](std::uint16_t pid, std::string_view packet) {
        if (!(static_cast<std::uint8_t>(packet[1]) & 0x40) ||
            std::find(program.streamPids.begin(), program.streamPids.end(), pid) == program.streamPids.end())
            return;
        const std::string_view payload = PayloadOf(packet);
        if (payload.size() < 14 || payload.substr(0, 3) != std::string_view("\0\0\1", 3) ||
            (static_cast<std::uint8_t>(payload[6]) & 0xC0) != 0x80 || !(static_cast<std::uint8_t>(payload[7]) & 0x80))
            return;
        stamps.Note(pid, StampAt(payload, 9));
    });
    return stamps;
}

// Seconds from the first clock reference of `head` to the last one of `tail`.
std::optional<double> ClockSpan(std::string_view head, std::string_view tail, const Layout& headLayout,
                                const Layout& tailLayout, std::uint16_t pcrPid) {
    const auto first = ClockReference(head, headLayout, pcrPid, false);
    const auto last = ClockReference(tail, tailLayout, pcrPid, true);
    // A clock that went back (joined recordings, or a wrap of the 33-bit clock) says nothing
    // of the length from the two ends alone.
    if (!first || !last || *last < *first)
        return std::nullopt;
    return static_cast<double>(*last - *first) / kTicksPerSecond;
}

// The outline from the first and last `window` bytes; nothing when they hold no program map
// or no length, or, for a `firstLook`, when a stream of the program has no stamp at either end
// or no frame length at the end.
std::optional<MediaOutline> OutlineWithin(MediaProbeHeaderFile& file, std::size_t window, bool firstLook) {
    const std::string head = file.Read(0, window);
    const auto layout = FindLayout(head, 0, 5); // a 192-byte packet starts with its time code
    if (!layout)
        return std::nullopt;
    const auto program = FindProgram(head, *layout);
    if (!program || program->pcrPid == kNoPid || program->pcrPid == 0x1FFF)
        return std::nullopt;
    std::string tail;
    std::optional<Layout> tailLayout = layout;
    if (file.Size() > window) {
        tail = file.Read(file.Size() - window, window);
        tailLayout = FindLayout(tail, 0, layout->stride);
    }
    const std::string_view end = file.Size() > window ? std::string_view(tail) : std::string_view(head);
    if (!tailLayout)
        return std::nullopt;
    const StampWindow first = StampsOf(head, *layout, *program);
    const StampWindow last = StampsOf(end, *tailLayout, *program);
    auto seconds = PlayLengthSeconds(first, last);
    if (firstLook && (!seconds || last.StreamCount() != program->streamPids.size() || !last.StepsEveryStreamOf(first)))
        return std::nullopt;
    if (!seconds)
        seconds = ClockSpan(head, end, *layout, *tailLayout, program->pcrPid);
    if (!seconds)
        return std::nullopt;
    return MediaOutline{program->video, program->audio, *seconds};
}

} // namespace

std::optional<MediaOutline> ReadMpegTsOutline(MediaProbeHeaderFile& file) {
    // The sync byte opens the first packet, or follows the time code of a 192-byte one.
    const std::string start = file.Read(0, 5);
    if (start.size() < 5 || (start[0] != kSync && start[4] != kSync))
        return std::nullopt;
    // Only what the length needs is read: the fresh memory of the widest window alone costs
    // more than the rest of a probe. A file whose first look misses a stream's stamps or frame
    // length gets the widest.
    if (auto outline = OutlineWithin(file, kFirstWindowBytes, true))
        return outline;
    return OutlineWithin(file, kWidestWindowBytes, false);
}
