// MPEG program streams (MPEG-1 system streams, MPEG-2 program streams as on DVDs): the play
// length comes from the presentation time stamps at the start and the end of the file; the
// stream numbers of the packets tell the kinds of stream.
#include "MediaProbeOutline.h"

#include "MediaProbeBytes.h"
#include "MediaProbeStamps.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// How much of each end is read: a first look that holds the stamps of most files, and a wider
// one for files whose packets lie further apart (high rates, sparse sound).
constexpr std::size_t kFirstWindowBytes = 32 * 1024;
constexpr std::size_t kWidestWindowBytes = 128 * 1024;
constexpr auto kPackStart = "\x00\x00\x01\xBA"sv;
constexpr auto kStartCode = "\x00\x00\x01"sv;
constexpr std::uint8_t kPictureStart = 0x00;
constexpr std::uint8_t kSequenceStart = 0xB3;
constexpr std::uint8_t kGroupStart = 0xB8;

// The length of one picture, in 90 kHz ticks, for the frame rate code of a sequence header
// (MPEG-1 and MPEG-2 alike); 0 for a code that names no rate.
std::uint64_t FrameTicks(std::uint8_t rateCode) {
    struct Rate {
        std::uint64_t frames, seconds;
    };
    static constexpr Rate kRates[] = {{0, 1},  {24000, 1001}, {24, 1}, {25, 1},        {30000, 1001},
                                      {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};
    if (rateCode == 0 || rateCode >= std::size(kRates))
        return 0;
    const Rate rate = kRates[rateCode];
    return (90000 * rate.seconds + rate.frames / 2) / rate.frames;
}

// The pictures of an MPEG-1 or MPEG-2 video stream around its last stamped picture. Only the
// first picture that starts in a packet carries the packet's stamp; in display order the
// others of its group of pictures follow from their temporal references, and the pictures of
// later groups come after all of them.
struct PictureRun {
    int groupHighest = -1;  // the highest temporal reference of the current group
    int groupPictures = 0;
    std::optional<std::uint64_t> stamp;
    int stampedReference = 0;
    int stampGroupHighest = 0;
    int stampGroupPictures = 0;
    int picturesInLaterGroups = 0;
    bool laterGroup = false;

    void NewGroup() {
        groupHighest = -1;
        groupPictures = 0;
        laterGroup = stamp.has_value();
    }
    void Picture(int reference, std::optional<std::uint64_t> pictureStamp) {
        groupHighest = std::max(groupHighest, reference);
        ++groupPictures;
        if (pictureStamp) {
            stamp = pictureStamp;
            stampedReference = reference;
            picturesInLaterGroups = 0;
            laterGroup = false;
        }
        if (!stamp)
            return;
        if (laterGroup) {
            ++picturesInLaterGroups;
        } else {
            stampGroupHighest = groupHighest;
            stampGroupPictures = groupPictures;
        }
    }
    // Frames from the stamped picture's start to the end of the last picture; a damaged
    // reference cannot reach further than the group's pictures and a few reordered ones.
    int Frames() const {
        constexpr int kReorderedPictures = 3;
        return std::min(stampGroupHighest - stampedReference, stampGroupPictures + kReorderedPictures) + 1 +
               picturesInLaterGroups;
    }
};

struct Scan {
    StampWindow stamps;
    std::map<std::uint8_t, PictureRun> pictures;
    // Each video stream's picture length from its sequence header. A packet of a low-rate
    // stream holds several pictures, so the steps between stamps are several pictures long:
    // only the header tells one picture's length. Kept from the start of the file for its end,
    // which may hold no sequence header.
    std::map<std::uint8_t, std::uint64_t> frameTicks;
    bool video = false;
    bool audio = false;
};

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
            header.pts = StampAt(p, 3);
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
        header.pts = StampAt(p, i);
        header.payload = i + ((marker & 0xF0) == 0x30 ? 10 : 5);
    } else if (marker == 0x0F) {
        header.payload = i + 1;
    } else {
        return std::nullopt;
    }
    return header;
}

void NotePictures(std::uint8_t id, std::string_view payload, std::optional<std::uint64_t> stamp, Scan& scan) {
    PictureRun& run = scan.pictures[id];
    for (auto at = payload.find(kStartCode); at != std::string_view::npos && payload.size() - at >= 6;
         at = payload.find(kStartCode, at + 3)) {
        const auto code = static_cast<std::uint8_t>(payload[at + 3]);
        if (code == kSequenceStart && payload.size() - at >= 8) {
            if (const std::uint64_t ticks = FrameTicks(static_cast<std::uint8_t>(payload[at + 7]) & 0x0F))
                scan.frameTicks[id] = ticks;
        } else if (code == kGroupStart) {
            run.NewGroup();
        } else if (code == kPictureStart) {
            const int reference = static_cast<std::uint8_t>(payload[at + 4]) << 2 |
                                  static_cast<std::uint8_t>(payload[at + 5]) >> 6;
            run.Picture(reference, stamp);
            stamp.reset();  // the packet's stamp is the first picture's
        }
    }
    if (run.stamp) {
        const auto ticks = scan.frameTicks.find(id);
        scan.stamps.NoteFramesAfter(id, *run.stamp, run.Frames(), ticks == scan.frameTicks.end() ? 0 : ticks->second);
    }
}

void NotePacket(std::uint8_t id, std::string_view packet, Scan& scan) {
    const bool privateStream = id == 0xBD;
    if (!privateStream && (id < 0xC0 || id > 0xEF))
        return;
    const auto header = ParsePesHeader(packet);
    if (!header)
        return;
    if (header->pts)
        scan.stamps.Note(id, *header->pts);
    if (id >= 0xE0) {
        scan.video = true;
        if (header->payload < packet.size())
            NotePictures(id, packet.substr(header->payload), header->pts, scan);
    }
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

// The outline from the first and last `window` bytes; nothing when they hold no stamps at
// either end, or, for a `firstLook`, when they do not show video and sound with the same
// streams at both ends, each with its frame length at the end.
std::optional<MediaOutline> OutlineWithin(MediaProbeHeaderFile& file, std::size_t window, bool firstLook) {
    Scan scan;
    ScanPackets(file.Read(0, window), scan);
    const StampWindow start = scan.stamps;
    if (file.Size() > window) {
        scan.stamps = StampWindow();
        scan.pictures.clear();
        ScanPackets(file.Read(file.Size() - window, window), scan);
    }
    const auto seconds = PlayLengthSeconds(start, scan.stamps);
    if (!seconds || (firstLook && !(scan.video && scan.audio && scan.stamps.StepsEveryStreamOf(start))))
        return std::nullopt;
    return MediaOutline{scan.video, scan.audio, *seconds};
}

} // namespace

std::optional<MediaOutline> ReadMpegPsOutline(MediaProbeHeaderFile& file) {
    if (file.Read(0, kPackStart.size()) != kPackStart)
        return std::nullopt;
    // Only what the length needs is read: the fresh memory of the widest window alone costs
    // more than the rest of a probe. A file whose first look misses something (sound packets
    // far apart, or none; pictures larger than the look) gets the widest.
    if (auto outline = OutlineWithin(file, kFirstWindowBytes, true))
        return outline;
    return OutlineWithin(file, kWidestWindowBytes, false);
}
