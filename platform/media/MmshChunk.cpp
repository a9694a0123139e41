/*
 * Lays out the chunks of the framed stream as little-endian fields at fixed offsets. MakeChunk
 * appends a payload to the 12 bytes from MakeChunkPrefix; MakeControlChunk builds the 8-byte $E or
 * $C chunk on its own.
 */
#include "MmshChunk.h"

#include <stdexcept>

namespace platform::media {
namespace {

void PutU16(std::uint8_t* at, std::uint16_t value) noexcept {
    // Low byte first: Header's 0x4824 is written as 0x24 then 0x48.
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) noexcept {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

} // namespace

MmshChunkPrefix MakeChunkPrefix(MmshChunkType type, std::uint32_t sequence, std::size_t payloadSize) {
    if (payloadSize > kMaxChunkPayload)
        throw std::length_error("stream chunk payload too large");
    // Payload plus the 8 prefix bytes after the length field; a 100-byte payload gives 108.
    // kMaxChunkPayload keeps this within 16 bits.
    const auto length = static_cast<std::uint16_t>(payloadSize + 8);
    MmshChunkPrefix prefix{};
    PutU16(&prefix[0], static_cast<std::uint16_t>(type));
    PutU16(&prefix[2], length);
    PutU32(&prefix[4], sequence);
    prefix[8] = 0;
    // The header chunk is marked as the start of a stream; data chunks carry no flags.
    prefix[9] = type == MmshChunkType::Header ? 0x0C : 0x00;
    // The same length again at bytes 10–11, since players read both fields.
    PutU16(&prefix[10], length);
    return prefix;
}

std::string MakeChunk(MmshChunkType type, std::uint32_t sequence, std::string_view payload) {
    const auto prefix = MakeChunkPrefix(type, sequence, payload.size());
    std::string chunk(reinterpret_cast<const char*>(prefix.data()), prefix.size());
    chunk.append(payload);
    return chunk;
}

std::string MakeControlChunk(MmshChunkType type) {
    std::string chunk(8, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(chunk.data());
    PutU16(bytes, static_cast<std::uint16_t>(type));
    // Length 4 counts only the 4-byte reason field that follows.
    PutU16(bytes + 2, 4);
    PutU32(bytes + 4, 0); // reason: normal end
    return chunk;
}

} // namespace platform::media
