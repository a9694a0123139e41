// MPEG program streams (MPEG-1 system streams, MPEG-2 program streams as on DVDs): the play
// length runs from the first presentation time stamp at the start of the file to the last one
// at its end; the stream numbers of the packets tell the kinds of stream.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"

#include <algorithm>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr std::size_t kWindowBytes = 128 * 1024;
constexpr auto kPackStart = "\x00\x00\x01\xBA"sv;
constexpr double kTicksPerSecond = 90000;

struct Scan {
    std::optional<std::uint64_t> firstPts;
    std::optional<std::uint64_t> lastPts;
    bool video = false;
    bool audio = false;
};

std::uint64_t TimestampAt(std::string_view b, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<std::uint8_t>(b[at + i])}; };
    return ((byte(0) >> 1) & 7) << 30 | byte(1) << 22 | (byte(2) >> 1) << 15 | byte(3) << 7 | byte(4) >> 1;
}

// The time stamp of a packet's header, and where its payload starts, in MPEG-2 or MPEG-1 form.
struct PesHeader {
    std::optional<std::uint64_t> pts;
    std::size_t payload = 0;
};

std::optional<PesHeader> ParsePesHeader(std::string_view p) {
    PesHeader header;
    if (p.size() >= 3 && (static_cast<std::uint8_t>(p[0]) & 0xC0) == 0x80) {
        const auto flags = static_cast<std::uint8_t>(p[1]);
        header.payload = 3 + static_cast<std::uint8_t>(p[2]);
        if ((flags & 0x80) && p.size() >= 8)
            header.pts = TimestampAt(p, 3);
        return header;
    }
    std::size_t i = 0;
    while (i < p.size() && i < 16 && static_cast<std::uint8_t>(p[i]) == 0xFF)
        ++i;
    if (i < p.size() && (static_cast<std::uint8_t>(p[i]) & 0xC0) == 0x40)
        i += 2;
    if (i >= p.size())
        return std::nullopt;
    const auto marker = static_cast<std::uint8_t>(p[i]);
    if ((marker & 0xF0) == 0x20 || (marker & 0xF0) == 0x30) {
        if (p.size() - i < 5)
            return std::nullopt;
        header.pts = TimestampAt(p, i);
        header.payload = i + ((marker & 0xF0) == 0x30 ? 10 : 5);
    } else if (marker == 0x0F) {
        header.payload = i + 1;
    } else {
        return std::nullopt;
    }
    return header;
}

void NotePacket(std::uint8_t id, std::string_view packet, Scan& scan) {
    const bool privateStream = id == 0xBD;
    if (!privateStream && (id < 0xC0 || id > 0xEF))
        return;
    const auto header = ParsePesHeader(packet);
    if (!header)
        return;
    if (header->pts) {
        if (!scan.firstPts)
            scan.firstPts = header->pts;
        scan.lastPts = header->pts;
    }
    if (id >= 0xE0)
        scan.video = true;
    else if (!privateStream)
        scan.audio = true;
    else if (header->payload < packet.size()) {
        // The first payload byte numbers the sub-stream: AC-3 and DTS, then linear PCM.
        const auto sub = static_cast<std::uint8_t>(packet[header->payload]);
        scan.audio = scan.audio || (sub >= 0x80 && sub <= 0x8F) || (sub >= 0xA0 && sub <= 0xAF);
    }
}

// Walks the packs and packets of `bytes` from its first pack start, finding the next pack
// start again wherever the structure breaks.
void ScanPackets(std::string_view bytes, Scan& scan) {
    std::size_t at = bytes.find(kPackStart);
    const auto resync = [&] { at = bytes.find(kPackStart, at + 1); };
    while (at < bytes.size() && bytes.size() - at >= 6) {
        if (bytes.compare(at, 3, kPackStart.substr(0, 3)) != 0) {
            resync();
            continue;
        }
        const auto id = static_cast<std::uint8_t>(bytes[at + 3]);
        if (id == 0xBA) {
            const auto mode = static_cast<std::uint8_t>(bytes[at + 4]);
            if ((mode & 0xC0) == 0x40 && bytes.size() - at >= 14)
                at += 14 + (static_cast<std::uint8_t>(bytes[at + 13]) & 7);
            else if ((mode & 0xF0) == 0x20)
                at += 12;
            else
                resync();
        } else if (id == 0xB9) {
            at += 4;
        } else if (id < 0xB9) {
            resync();
        } else {
            const std::size_t length = Be16(bytes, at + 4);
            NotePacket(id, bytes.substr(at + 6, std::min(length, bytes.size() - at - 6)), scan);
            at += 6 + length;
        }
    }
}

} // namespace

std::optional<MediaOutline> ReadMpegPsOutline(MediaProbeHeaderFile& file) {
    if (file.Read(0, kPackStart.size()) != kPackStart)
        return std::nullopt;
    const std::string head = file.Read(0, kWindowBytes);
    Scan scan;
    ScanPackets(head, scan);
    const std::optional<std::uint64_t> first = scan.firstPts;
    if (file.Size() > kWindowBytes) {
        scan.lastPts.reset();
        ScanPackets(file.Read(file.Size() - kWindowBytes, kWindowBytes), scan);
    }
    if (!first || !scan.lastPts)
        return std::nullopt;
    // A clock that went back (joined recordings, or a wrap of the 33-bit clock) says nothing
    // of the length from the two ends alone.
    if (*scan.lastPts < *first)
        return std::nullopt;
    const std::uint64_t ticks = *scan.lastPts - *first;
    return MediaOutline{scan.video, scan.audio, static_cast<double>(ticks) / kTicksPerSecond};
}
