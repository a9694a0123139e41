#pragma once
// Colours as the data files write them: "RRGGBB" texts, red first, and colour values in the
// $00BBGGRR layout of the old platform (red in the low byte).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using TColor = std::int32_t;
constexpr TColor clNone = 0x1FFFFFFF;

// The value of one hexadecimal digit of either case, or nothing.
std::optional<unsigned> HexDigitValue(char c) noexcept;

// The first six characters of `html` as RR, GG and BB: RR + GG*256 + BB*65536, either letter
// case; nothing for a shorter text or a pair that is not hexadecimal (later characters are
// ignored).
std::optional<TColor> ParseHtmlColor(std::string_view html);

// The same, throwing std::invalid_argument where ParseHtmlColor gives nothing.
TColor HtmlColorToColor(std::string_view html);

// A remote layout's colour text: exactly six hexadecimal digits, or nothing. Anything else
// counts as no colour, as an invalid theme colour does.
std::optional<TColor> HexToColor(std::string_view text);

// Six upper-case hexadecimal digits, red first ("FF0000" for pure red).
std::string ColorToHex(TColor color);
