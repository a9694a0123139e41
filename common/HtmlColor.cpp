#include "HtmlColor.h"

#include <stdexcept>

std::optional<unsigned> HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

std::optional<TColor> ParseHtmlColor(std::string_view html) {
    if (html.size() < 6)
        return std::nullopt;
    std::uint32_t value = 0;
    // Pairs are read from BB back to RR, so each multiply by 256 moves the earlier pairs up and
    // red ends in the low byte: "FF8000" gives 0, then 128, then 128*256+255 = 0x0080FF.
    for (int pair = 2; pair >= 0; --pair) {
        const auto high = HexDigitValue(html[pair * 2]);
        const auto low = HexDigitValue(html[pair * 2 + 1]);
        if (!high || !low)
            return std::nullopt;
        value = value * 256 + *high * 16 + *low;
    }
    return static_cast<TColor>(value);
}

TColor HtmlColorToColor(std::string_view html) {
    if (const auto color = ParseHtmlColor(html))
        return *color;
    throw std::invalid_argument("'" + std::string(html) + "' is not a valid colour");
}

std::optional<TColor> HexToColor(std::string_view text) {
    if (text.size() != 6)
        return std::nullopt;
    return ParseHtmlColor(text);
}

std::string ColorToHex(TColor color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto value = static_cast<std::uint32_t>(color);
    std::string text;
    // The low byte goes first, so 0x0080FF is written "FF", "80", "00", giving "FF8000", the text
    // it was parsed from.
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned byte = (value >> shift) & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}
