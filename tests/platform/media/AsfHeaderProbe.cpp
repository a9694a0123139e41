/*
 * Reads stream formats, packet size and payload headers out of ASF bytes for tests. ReadAsfHeader
 * checks the header GUID and declared size, then walks the child objects by their own size fields.
 * It hands each stream properties object to ReadStream and takes the packet size from the file
 * properties object. ReadPacketPayloads walks one data packet's flag-sized fields and payload
 * headers. Multi-byte numbers are read little-endian by Le.
 */
#include "AsfHeaderProbe.h"

#include <cstring>

namespace testsupport {
namespace {

const unsigned char kHeaderGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kDataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                     0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                               0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const unsigned char kStreamPropertiesGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                                 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const unsigned char kAudioMediaGuid[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                           0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const unsigned char kVideoMediaGuid[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                           0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};

// True only when all 16 bytes fit in `bytes` from `at` and equal `guid`, so a short buffer counts
// as a mismatch.
bool IsGuid(const std::string& bytes, std::size_t at, const unsigned char (&guid)[16]) {
    return at + 16 <= bytes.size() && std::memcmp(bytes.data() + at, guid, 16) == 0;
}

// Builds the value with the least significant byte first: bytes 0x34 0x12 with size 2 give 0x1234.
// It does no bounds check of its own.
std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// `data` is the first byte after the object's 24-byte GUID and size. The type GUID there chooses
// audio or video fields, read at fixed offsets from `specific`. Any other type leaves both flags
// false.
AsfStreamInfo ReadStream(const std::string& bytes, std::size_t data) {
    AsfStreamInfo stream;
    const auto specific = data + 54;
    if (IsGuid(bytes, data, kAudioMediaGuid)) {
        stream.audio = true;
        stream.formatTag = static_cast<std::uint16_t>(Le(bytes, specific, 2));
        stream.channels = static_cast<std::uint16_t>(Le(bytes, specific + 2, 2));
        stream.sampleRate = static_cast<std::uint32_t>(Le(bytes, specific + 4, 4));
        stream.averageBytesPerSecond = static_cast<std::uint32_t>(Le(bytes, specific + 8, 4));
    } else if (IsGuid(bytes, data, kVideoMediaGuid)) {
        stream.video = true;
        stream.width = static_cast<std::uint32_t>(Le(bytes, specific, 4));
        stream.height = static_cast<std::uint32_t>(Le(bytes, specific + 4, 4));
        stream.fourcc = bytes.substr(specific + 11 + 16, 4);
    }
    return stream;
}

} // namespace

AsfHeaderInfo ReadAsfHeader(const std::string& bytes) {
    AsfHeaderInfo info;
    // Anything shorter than the 30-byte prefix, or not starting with the header GUID, returns with
    // valid false.
    if (bytes.size() < 30 || !IsGuid(bytes, 0, kHeaderGuid))
        return info;
    info.headerSize = Le(bytes, 16, 8);
    if (info.headerSize > bytes.size())
        return info;
    std::size_t at = 30;
    // Each child object has a GUID and an 8-byte size at +16. A size under 24 cannot cover its own
    // prefix, and zero would never advance. Either that or a size past headerSize returns with
    // valid false, keeping any streams already read.
    while (at + 24 <= info.headerSize) {
        const auto size = Le(bytes, at + 16, 8);
        if (size < 24 || at + size > info.headerSize)
            return info;
        if (IsGuid(bytes, at, kStreamPropertiesGuid))
            info.streams.push_back(ReadStream(bytes, at + 24));
        else if (IsGuid(bytes, at, kFilePropertiesGuid))
            info.maxPacketSize = static_cast<std::uint32_t>(Le(bytes, at + 24 + 72, 4));
        at += size;
    }
    // True only when exactly 50 bytes follow the header and they begin with the data GUID.
    info.dataObjectFollows = bytes.size() == info.headerSize + 50 && IsGuid(bytes, info.headerSize, kDataGuid);
    info.valid = true;
    return info;
}

std::optional<std::vector<AsfPayloadInfo>> ReadPacketPayloads(const std::string& packet) {
    std::size_t at = 0;
    // Reads the next little-endian field and advances `at`. Size 0 yields 0 without moving, and a
    // field past the end yields nullopt.
    auto take = [&](int size) -> std::optional<std::uint64_t> {
        if (size == 0)
            return 0;
        if (at + static_cast<std::size_t>(size) > packet.size())
            return std::nullopt;
        const auto value = Le(packet, at, size);
        at += static_cast<std::size_t>(size);
        return value;
    };
    // Maps a two-bit size code 0 to 3 to a field width of 0, 1, 2 or 4 bytes.
    static constexpr int kSizes[4] = {0, 1, 2, 4};
    auto flags = take(1);
    // Here the low four bits count the bytes to skip before the real flags byte, so 0x82 skips
    // two.
    if (flags && (*flags & 0x80)) { // error correction data
        at += *flags & 0x0F;
        flags = take(1);
    }
    const auto properties = take(1);
    if (!flags || !properties)
        return std::nullopt;
    // Flags 0x09 give no length or sequence field, a 1-byte padding length (code 1 at bits 3 to
    // 4), and bit 0 for multiple payloads.
    take(kSizes[(*flags >> 5) & 3]); // packet length
    take(kSizes[(*flags >> 1) & 3]); // sequence
    const auto padding = take(kSizes[(*flags >> 3) & 3]);
    if (!padding || !take(4) || !take(2))
        return std::nullopt;
    const bool multiple = *flags & 1;
    std::uint64_t count = 1;
    int lengthSize = 0;
    if (multiple) {
        const auto payloadFlags = take(1);
        if (!payloadFlags)
            return std::nullopt;
        // Payload flags 0x83 mean three payloads, each with a 2-byte length (code 2 in the top
        // bits).
        count = *payloadFlags & 0x3F;
        lengthSize = kSizes[(*payloadFlags >> 6) & 3];
    }
    std::vector<AsfPayloadInfo> payloads;
    for (std::uint64_t i = 0; i < count; ++i) {
        AsfPayloadInfo payload;
        const auto stream = take(1);
        // Properties 0x5D select a 1-byte object number, a 4-byte offset and a 1-byte
        // replicated-data length.
        const auto object = take(kSizes[(*properties >> 4) & 3]);
        const auto offset = take(kSizes[(*properties >> 2) & 3]);
        const auto replicated = take(kSizes[*properties & 3]);
        if (!stream || !object || !offset || !replicated)
            return std::nullopt;
        at += *replicated;
        std::uint64_t length = 0;
        if (multiple) {
            const auto given = take(lengthSize);
            if (!given)
                return std::nullopt;
            length = *given;
        } else {
            if (at + *padding > packet.size())
                return std::nullopt;
            // A single payload runs to the packet's end less the padding.
            length = packet.size() - at - *padding;
        }
        at += length;
        if (at > packet.size())
            return std::nullopt;
        payload.stream = static_cast<int>(*stream & 0x7F);
        payload.key = (*stream & 0x80) != 0;
        payload.offsetIntoObject = static_cast<std::uint32_t>(*offset);
        // A replicated length of exactly 1 marks the payload as compressed.
        payload.compressed = *replicated == 1;
        payloads.push_back(payload);
    }
    return payloads;
}

} // namespace testsupport
