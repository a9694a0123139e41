#pragma once
// The framing of the Windows Media HTTP streaming protocol: every part of a framed stream is a
// chunk with a small little-endian header. Players read both length fields, so both are kept.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::media {

enum class MmshChunkType : std::uint16_t {
    Header = 0x4824,       // "$H": ASF header object + the first 50 bytes of the data object
    Data = 0x4424,         // "$D": one ASF packet
    End = 0x4524,          // "$E": the stream has ended
    StreamChange = 0x4324, // "$C": a new header follows
};

// The 12 bytes in front of a $H or $D payload.
using MmshChunkPrefix = std::array<std::uint8_t, 12>;

// The prefix of a $H (`type` Header) or $D (`type` Data) chunk carrying `payloadSize` bytes.
// Throws std::length_error when the payload does not fit the 16-bit length.
MmshChunkPrefix MakeChunkPrefix(MmshChunkType type, std::uint32_t sequence, std::size_t payloadSize);

// A whole $H or $D chunk.
std::string MakeChunk(MmshChunkType type, std::uint32_t sequence, std::string_view payload);

// The 8 bytes of an $E or $C chunk.
std::string MakeControlChunk(MmshChunkType type);

// The largest payload a $H or $D chunk can carry.
inline constexpr std::size_t kMaxChunkPayload = 0xFFFF - 8;

} // namespace platform::media
