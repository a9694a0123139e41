#include "AsfPacket.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::media {
namespace {

constexpr unsigned char kStreamPropertiesGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                                     0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr unsigned char kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                  0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr unsigned char kPaddingGuid[16] = {0x74, 0xD4, 0x06, 0x18, 0xDF, 0xCA, 0x09, 0x45,
                                            0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8};
constexpr unsigned char kVideoMediaGuid[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr unsigned char kAudioMediaGuid[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr std::size_t kHeaderObjectPrefix = 30; // GUID, size, object count, two reserved bytes
constexpr std::size_t kObjectPrefix = 24;       // GUID, size
constexpr std::size_t kStreamFlagsAt = 48;      // within a stream properties object's data
constexpr std::size_t kPrerollAt = 56;          // within the file properties object's data
constexpr std::size_t kMinPacketSizeAt = 68;    // within the file properties object's data

// What a packet-by-packet reader finds one packet into a header met in the middle of a stream:
// a packet (length flags 0x10: word-sized padding, no error correction) whose padding leaves no
// room for its one payload, of stream 1. A reader takes it as the end of its input.
constexpr unsigned char kEndOfInputMark[11] = {0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};

class Reader {
public:
    explicit Reader(std::string_view bytes) noexcept : bytes_(bytes) {}

    bool ok() const noexcept { return ok_; }
    std::size_t position() const noexcept { return at_; }

    std::uint64_t Fixed(int size) noexcept {
        if (at_ + static_cast<std::size_t>(size) > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)]);
        at_ += static_cast<std::size_t>(size);
        return value;
    }

    // A field whose size a two-bit length type gives: absent, byte, word or double word.
    std::uint64_t Variable(unsigned lengthType) noexcept {
        static constexpr int kSizes[4] = {0, 1, 2, 4};
        return Fixed(kSizes[lengthType & 3]);
    }

    void Skip(std::uint64_t count) noexcept {
        if (at_ + count > bytes_.size())
            ok_ = false;
        else
            at_ += static_cast<std::size_t>(count);
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::uint64_t ReadU64Le(std::string_view bytes, std::size_t at, int size) noexcept {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint64_t ReadU64(std::string_view bytes, std::size_t at) noexcept { return ReadU64Le(bytes, at, 8); }

// Calls `visit(guid, data)` for each object of the header object, in order, until it returns
// true; stops at the first object whose size does not fit.
template <typename Visit>
void ForEachHeaderObject(std::string_view header, Visit visit) noexcept {
    if (header.size() < kHeaderObjectPrefix)
        return;
    header = header.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(ReadU64(header, 16), header.size())));
    std::size_t at = kHeaderObjectPrefix;
    while (at + kObjectPrefix <= header.size()) {
        const auto size = ReadU64(header, at + 16);
        if (size < kObjectPrefix || size > header.size() - at)
            return;
        const auto guid = header.substr(at, 16);
        const auto data = header.substr(at + kObjectPrefix, static_cast<std::size_t>(size) - kObjectPrefix);
        if (visit(guid, data, at + kObjectPrefix))
            return;
        at += static_cast<std::size_t>(size);
    }
}

void PutLe(std::string& bytes, std::size_t at, std::uint64_t value, int size) noexcept {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool IsGuid(std::string_view bytes, const unsigned char (&guid)[16]) noexcept {
    return bytes.size() >= 16 && std::memcmp(bytes.data(), guid, 16) == 0;
}

} // namespace

std::optional<int> FindVideoStream(std::string_view header) noexcept {
    std::optional<int> found;
    ForEachHeaderObject(header, [&](std::string_view guid, std::string_view data, std::size_t) {
        if (IsGuid(guid, kStreamPropertiesGuid) && data.size() >= kStreamFlagsAt + 2 &&
            IsGuid(data, kVideoMediaGuid))
            found = static_cast<unsigned char>(data[kStreamFlagsAt]) & 0x7F;
        return found.has_value();
    });
    return found;
}

std::optional<std::chrono::milliseconds> FindPreroll(std::string_view header) noexcept {
    std::optional<std::chrono::milliseconds> found;
    ForEachHeaderObject(header, [&](std::string_view guid, std::string_view data, std::size_t) {
        if (!IsGuid(guid, kFilePropertiesGuid))
            return false;
        if (data.size() >= kPrerollAt + 8)
            found = std::chrono::milliseconds(static_cast<std::int64_t>(ReadU64(data, kPrerollAt) & 0xFFFFFFFF));
        return true;
    });
    return found;
}

std::string HeaderForPlayers(std::string_view header, std::size_t block) {
    std::string out(header);
    if (header.size() < kHeaderObjectPrefix || block == 0)
        return out;
    const auto headerSize = ReadU64(header, 16);
    if (headerSize > header.size() || headerSize < kHeaderObjectPrefix)
        return out;
    std::uint64_t packetSize = 0;
    ForEachHeaderObject(header, [&](std::string_view guid, std::string_view data, std::size_t) {
        if (!IsGuid(guid, kFilePropertiesGuid))
            return false;
        if (data.size() >= kMinPacketSizeAt + 8)
            packetSize = ReadU64(data, kMinPacketSizeAt) & 0xFFFFFFFF;
        return true;
    });
    const bool endMarkFits = packetSize >= headerSize + kObjectPrefix;
    auto padded = (headerSize + kObjectPrefix + block - 1) / block * block;
    if (endMarkFits && padded < packetSize + sizeof kEndOfInputMark)
        padded = (packetSize + sizeof kEndOfInputMark + block - 1) / block * block;
    const auto padding = static_cast<std::size_t>(padded - headerSize);
    std::string object(padding, '\0');
    std::memcpy(object.data(), kPaddingGuid, 16);
    PutLe(object, 16, padding, 8);
    if (endMarkFits) {
        const auto at = static_cast<std::size_t>(packetSize - headerSize);
        std::memcpy(object.data() + at, kEndOfInputMark, sizeof kEndOfInputMark);
        PutLe(object, at + 2, packetSize, 2); // the padding it claims: the whole packet
    }
    out.insert(static_cast<std::size_t>(headerSize), object);
    PutLe(out, 16, padded, 8);
    PutLe(out, 24, (ReadU64(header, 24) & 0xFFFFFFFF) + 1, 4);
    return out;
}

std::string StreamBoundaryPacket(std::string_view header, std::uint32_t sendTime) {
    std::optional<int> audio;
    std::optional<int> first;
    std::uint64_t packetSize = 0;
    ForEachHeaderObject(header, [&](std::string_view guid, std::string_view data, std::size_t) {
        if (IsGuid(guid, kStreamPropertiesGuid) && data.size() >= kStreamFlagsAt + 2) {
            const int stream = static_cast<unsigned char>(data[kStreamFlagsAt]) & 0x7F;
            if (!first)
                first = stream;
            if (!audio && IsGuid(data, kAudioMediaGuid))
                audio = stream;
        } else if (IsGuid(guid, kFilePropertiesGuid) && data.size() >= kMinPacketSizeAt + 8) {
            packetSize = ReadU64(data, kMinPacketSizeAt) & 0xFFFFFFFF;
        }
        return false;
    });
    constexpr std::size_t kPayloadDataAt = 23;
    const auto preroll = FindPreroll(header).value_or(std::chrono::milliseconds(0));
    if (!first || packetSize <= kPayloadDataAt || packetSize > 0xFFFF)
        return {};
    std::string packet(static_cast<std::size_t>(packetSize), '\0');
    packet[0] = 0x51;                   // several payloads; packet and padding lengths as words
    packet[1] = 0x5D;                   // byte-sized stream, object number and replicated length;
                                        // double-word object offset
    PutLe(packet, 2, packetSize, 2);    // packet length; padding 0
    PutLe(packet, 6, sendTime, 4);      // send time; duration 0
    packet[12] = static_cast<char>(0x80 | 2); // two payloads, word-sized payload lengths
    packet[13] = static_cast<char>(0x80 | audio.value_or(*first)); // a key frame: never waited out
    // Object 0; a compressed payload's offset is its presentation time.
    PutLe(packet, 15, sendTime + static_cast<std::uint64_t>(preroll.count()), 4);
    packet[19] = 1;                     // replicated length 1: compressed; time delta 0
    PutLe(packet, 21, packetSize - kPayloadDataAt, 2);
    return packet;                      // the payload: empty sub-payloads up to the end
}

namespace {

// The packet's parsing information up to its payloads.
struct PacketPrefix {
    unsigned flags = 0;
    unsigned properties = 0;
    std::size_t paddingAt = 0; // where the padding length is, when it has a field
    std::uint64_t padding = 0;
    std::size_t sendTimeAt = 0;
    std::uint32_t sendTime = 0;
};

PacketPrefix ReadPacketPrefix(Reader& read) noexcept {
    PacketPrefix prefix;
    prefix.flags = static_cast<unsigned>(read.Fixed(1));
    if (prefix.flags & 0x80) { // error correction data comes first
        read.Skip(prefix.flags & 0x0F);
        prefix.flags = static_cast<unsigned>(read.Fixed(1));
    }
    prefix.properties = static_cast<unsigned>(read.Fixed(1));
    read.Variable(prefix.flags >> 5); // packet length
    read.Variable(prefix.flags >> 1); // sequence
    prefix.paddingAt = read.position();
    prefix.padding = read.Variable(prefix.flags >> 3);
    prefix.sendTimeAt = read.position();
    prefix.sendTime = static_cast<std::uint32_t>(read.Fixed(4));
    read.Fixed(2); // duration
    return prefix;
}

struct PayloadPlace {
    int stream = 0;
    bool key = false;
    bool begins = false; // a media object begins here
    std::size_t start = 0;
    std::size_t end = 0;
    // Where the payload's presentation time is (4 bytes), if it has one that size: in the
    // replicated data, or in the offset field of a compressed payload.
    std::optional<std::size_t> presentationAt;
};

// Calls `visit(payload)` for each payload in order, until it returns true. False when the packet
// cannot be read up to there. `payloadFlagsAt` is set for a packet of several payloads.
template <typename Visit>
bool ForEachPayload(std::string_view packet, Visit visit, std::optional<std::size_t>* payloadFlagsAt = nullptr) noexcept {
    Reader read(packet);
    const auto prefix = ReadPacketPrefix(read);
    const bool multiple = prefix.flags & 1;
    unsigned payloads = 1;
    unsigned payloadLengthType = 0;
    if (multiple) {
        if (payloadFlagsAt)
            *payloadFlagsAt = read.position();
        const auto payloadFlags = static_cast<unsigned>(read.Fixed(1));
        payloads = payloadFlags & 0x3F;
        payloadLengthType = payloadFlags >> 6;
    }
    for (unsigned i = 0; i < payloads && read.ok(); ++i) {
        PayloadPlace place;
        place.start = read.position();
        const auto stream = static_cast<unsigned>(read.Fixed(1));
        read.Variable(prefix.properties >> 4);                       // media object number
        const auto offsetAt = read.position();
        const auto offset = read.Variable(prefix.properties >> 2);  // offset into the media object
        const auto offsetSize = read.position() - offsetAt;
        const auto replicated = read.Variable(prefix.properties);
        if (replicated >= 8)
            place.presentationAt = read.position() + 4; // after the media object's size
        else if (replicated == 1 && offsetSize == 4)
            place.presentationAt = offsetAt;
        read.Skip(replicated);
        std::uint64_t length = 0;
        if (multiple)
            length = read.Variable(payloadLengthType);
        else
            length = packet.size() >= read.position() + prefix.padding ? packet.size() - read.position() - prefix.padding : 0;
        read.Skip(length);
        if (!read.ok())
            return false;
        place.stream = static_cast<int>(stream & 0x7F);
        place.key = (stream & 0x80) != 0;
        // Compressed payloads (replicated length 1) hold whole frames: their offset field is a time.
        place.begins = replicated == 1 || offset == 0;
        place.end = read.position();
        if (visit(place))
            return true;
    }
    return read.ok();
}

bool IsKeyFrameStart(const PayloadPlace& place, int videoStream) noexcept {
    return place.stream == videoStream && place.key && place.begins;
}

} // namespace

std::optional<std::uint32_t> PacketSendTime(std::string_view packet) noexcept {
    Reader read(packet);
    const auto prefix = ReadPacketPrefix(read);
    if (!read.ok())
        return std::nullopt;
    return prefix.sendTime;
}

bool HoldsKeyFrameStart(std::string_view packet, int videoStream) noexcept {
    // A packet can end one frame and begin the next, or hold several small frames: any key
    // frame that begins here is a place to start.
    bool found = false;
    ForEachPayload(packet, [&](const PayloadPlace& place) {
        found = IsKeyFrameStart(place, videoStream);
        return found;
    });
    return found;
}

bool HoldsObjectStart(std::string_view packet) noexcept {
    bool found = false;
    ForEachPayload(packet, [&](const PayloadPlace& place) {
        found = place.begins;
        return found;
    });
    return found;
}

std::string StartAtJoinPoint(std::string_view packet, std::optional<int> videoStream) {
    std::vector<PayloadPlace> places;
    std::optional<std::size_t> payloadFlagsAt;
    const bool readable = ForEachPayload(packet, [&](const PayloadPlace& place) {
        places.push_back(place);
        return false;
    }, &payloadFlagsAt);
    Reader read(packet);
    const auto prefix = ReadPacketPrefix(read);
    const auto paddingType = (prefix.flags >> 3) & 3;
    if (!readable || !payloadFlagsAt || paddingType == 0)
        return std::string(packet);
    // A stream's payloads count from its first start in the packet: a key frame for the video,
    // the beginning of a media object for every other stream.
    std::vector<int> started;
    const auto isStart = [&](const PayloadPlace& place) {
        return videoStream && place.stream == *videoStream ? IsKeyFrameStart(place, *videoStream) : place.begins;
    };
    std::string kept;
    std::size_t dropped = 0;
    for (const auto& place : places) {
        const bool streamStarted = std::find(started.begin(), started.end(), place.stream) != started.end();
        if (!streamStarted && !isStart(place)) {
            ++dropped;
            continue;
        }
        if (!streamStarted)
            started.push_back(place.stream);
        kept.append(packet.substr(place.start, place.end - place.start));
    }
    if (dropped == 0 || kept.empty())
        return std::string(packet);
    const auto payloadEnd = places.back().end;
    const auto freed = (payloadEnd - places.front().start) - kept.size();
    static constexpr int kSizes[4] = {0, 1, 2, 4};
    const auto padding = prefix.padding + freed;
    if (padding >> (8 * kSizes[paddingType]) != 0)
        return std::string(packet); // the padding would not fit its field
    std::string out(packet.substr(0, places.front().start));
    PutLe(out, prefix.paddingAt, padding, kSizes[paddingType]);
    const auto payloadFlags = static_cast<unsigned char>(out[*payloadFlagsAt]);
    out[*payloadFlagsAt] = static_cast<char>((payloadFlags & 0xC0) | ((payloadFlags & 0x3F) - dropped));
    out += kept;
    out.append(packet.substr(payloadEnd));
    out.append(freed, '\0');
    return out;
}

bool ShiftPacketTimes(std::string& packet, std::uint32_t offset) noexcept {
    Reader read(packet);
    const auto prefix = ReadPacketPrefix(read);
    std::vector<std::size_t> presentations;
    const bool readable = read.ok() && ForEachPayload(packet, [&](const PayloadPlace& place) {
        if (place.presentationAt)
            presentations.push_back(*place.presentationAt);
        return false;
    });
    if (!readable)
        return false;
    PutLe(packet, prefix.sendTimeAt, prefix.sendTime + offset, 4);
    for (const auto at : presentations)
        PutLe(packet, at, (ReadU64Le(packet, at, 4) + offset) & 0xFFFFFFFF, 4);
    return true;
}

} // namespace platform::media
