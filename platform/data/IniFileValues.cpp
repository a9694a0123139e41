/*
 * Converts stored INI values: quote stripping returns a view into the input, and integer parsing
 * reads sign, base prefix and digits in that order and rejects anything left over.
 */
#include "data/IniFileValues.h"

#include <charconv>

namespace platform::data {

std::string_view WithoutQuotes(std::string_view value) noexcept {
    // Mismatched quotes such as "'a\"" are kept as they stand.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) noexcept {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$")) {
        base = 16;
        text.remove_prefix(1);
    }
    // from_chars would take a second sign; digits only from here.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;

    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;

    // Hexadecimal wraps through unsigned 32 bits: "-0x10" gives 0u - 16, which is 0xFFFFFFF0, read
    // as -16.
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        auto bits = static_cast<std::uint32_t>(magnitude);
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    // The negative limit is one larger, so "-2147483648" parses while "2147483648" does not;
    // negating in 64 bits avoids overflow at that value.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (magnitude > limit)
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

} // namespace platform::data
