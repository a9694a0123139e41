#pragma once
// Byte tests shared by the datapacket reader and writer.

#include <cstdint>

namespace platform::data::packet_text {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;

constexpr std::uint64_t ZeroBytes(std::uint64_t word) noexcept {
    return (word - kOnes) & ~word & (kOnes * 0x80);
}

// The bytes of eight that attribute text writes as a reference, each marked by its top bit: a
// control character (top three bits clear), " or & (0x22, 0x26: equal once bit 2 is set), < or >
// (0x3C, 0x3E: equal once bit 1 is set) or DEL. Plain text skips eight bytes per test. The
// first marked byte in memory order is always one of them; marks after it may be false.
constexpr std::uint64_t SpecialBytes(std::uint64_t word) noexcept {
    return ZeroBytes(word & (kOnes * 0xE0)) | ZeroBytes((word | (kOnes * 0x04)) ^ (kOnes * 0x26)) |
           ZeroBytes((word | (kOnes * 0x02)) ^ (kOnes * 0x3E)) | ZeroBytes(word ^ (kOnes * 0x7F));
}

// Whether any of eight bytes stops a plain value being read: a control character, " or &, or
// < (and >, which the byte-wise check lets through).
constexpr bool EndsPlainValue(std::uint64_t word) noexcept {
    return (ZeroBytes(word & (kOnes * 0xE0)) | ZeroBytes((word | (kOnes * 0x04)) ^ (kOnes * 0x26)) |
            ZeroBytes((word | (kOnes * 0x02)) ^ (kOnes * 0x3E))) != 0;
}

} // namespace platform::data::packet_text
