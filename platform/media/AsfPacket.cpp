#include "AsfPacket.h"

#include <cstdint>
#include <cstring>

namespace platform::media {
namespace {

constexpr unsigned char kStreamPropertiesGuid[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                                     0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr unsigned char kVideoMediaGuid[16] = {0xC0, 0xEF, 0x19, 0xBC, 0x4D, 0x5B, 0xCF, 0x11,
                                               0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr std::size_t kHeaderObjectPrefix = 30; // GUID, size, object count, two reserved bytes
constexpr std::size_t kObjectPrefix = 24;       // GUID, size
constexpr std::size_t kStreamFlagsAt = 48;      // within a stream properties object's data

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

std::uint64_t ReadU64(std::string_view bytes, std::size_t at) noexcept {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

} // namespace

std::optional<int> FindVideoStream(std::string_view header) noexcept {
    std::size_t at = kHeaderObjectPrefix;
    while (at + kObjectPrefix <= header.size()) {
        const auto size = ReadU64(header, at + 16);
        if (size < kObjectPrefix || size > header.size() - at)
            return std::nullopt;
        const auto data = at + kObjectPrefix;
        if (std::memcmp(header.data() + at, kStreamPropertiesGuid, 16) == 0 &&
            data + kStreamFlagsAt + 2 <= header.size() &&
            std::memcmp(header.data() + data, kVideoMediaGuid, 16) == 0)
            return static_cast<unsigned char>(header[data + kStreamFlagsAt]) & 0x7F;
        at += static_cast<std::size_t>(size);
    }
    return std::nullopt;
}

bool StartsWithKeyFrame(std::string_view packet, int videoStream) noexcept {
    Reader read(packet);
    auto flags = static_cast<unsigned>(read.Fixed(1));
    if (flags & 0x80) { // error correction data comes first
        read.Skip(flags & 0x0F);
        flags = static_cast<unsigned>(read.Fixed(1));
    }
    const auto properties = static_cast<unsigned>(read.Fixed(1));
    read.Variable(flags >> 5);       // packet length
    read.Variable(flags >> 1);       // sequence
    const auto padding = read.Variable(flags >> 3);
    read.Fixed(4);                   // send time
    read.Fixed(2);                   // duration
    const bool multiple = flags & 1;
    unsigned payloads = 1;
    unsigned payloadLengthType = 0;
    if (multiple) {
        const auto payloadFlags = static_cast<unsigned>(read.Fixed(1));
        payloads = payloadFlags & 0x3F;
        payloadLengthType = payloadFlags >> 6;
    }
    for (unsigned i = 0; i < payloads && read.ok(); ++i) {
        const auto stream = static_cast<unsigned>(read.Fixed(1));
        read.Variable(properties >> 4);                       // media object number
        const auto offset = read.Variable(properties >> 2);  // offset into the media object
        const auto replicated = read.Variable(properties);
        read.Skip(replicated);
        std::uint64_t length = 0;
        if (multiple)
            length = read.Variable(payloadLengthType);
        else
            length = packet.size() >= read.position() + padding ? packet.size() - read.position() - padding : 0;
        if (!read.ok())
            return false;
        // Compressed payloads (replicated length 1) hold whole frames: their offset field is a time.
        const bool begins = replicated == 1 || offset == 0;
        if (static_cast<int>(stream & 0x7F) == videoStream && begins)
            return (stream & 0x80) != 0;
        read.Skip(length);
    }
    return false;
}

} // namespace platform::media
