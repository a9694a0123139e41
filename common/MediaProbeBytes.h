#pragma once
// Fixed-width integers of media headers, read from a byte string whose length the caller
// has checked.

#include <cstdint>
#include <string_view>

inline std::uint16_t Le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

inline std::uint32_t Le32(std::string_view b, std::size_t at) {
    return std::uint32_t(Le16(b, at)) | (std::uint32_t(Le16(b, at + 2)) << 16);
}

inline std::uint64_t Le64(std::string_view b, std::size_t at) {
    return std::uint64_t(Le32(b, at)) | (std::uint64_t(Le32(b, at + 4)) << 32);
}

inline std::uint16_t Be16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

inline std::uint32_t Be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(Be16(b, at)) << 16) | std::uint32_t(Be16(b, at + 2));
}

inline std::uint64_t Be64(std::string_view b, std::size_t at) {
    return (std::uint64_t(Be32(b, at)) << 32) | std::uint64_t(Be32(b, at + 4));
}
