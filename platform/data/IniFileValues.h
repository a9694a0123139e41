#pragma once
// How the old INI readers turned a stored value into text and numbers.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::data {

// The value without one pair of matching surrounding quotes, double or single, as the profile
// functions returned it.
std::string_view WithoutQuotes(std::string_view value) noexcept;

// A 32-bit integer in decimal, or hexadecimal after "0x", "0X" or "$", with an optional sign.
// Hexadecimal takes up to 32 bits and wraps ("0xFFFFFFFF" is -1). Anything else, including
// surrounding blanks, an empty text or a decimal out of range, is nothing.
std::optional<std::int32_t> ParseIniInteger(std::string_view text) noexcept;

} // namespace platform::data
