#pragma once
// Escaping for everything a page writes: text and attribute values are escaped unless a
// component is explicitly marked raw, so outside text can never become markup or script.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::web {

// Text for an element's content or a quoted attribute value: & < > " ' escaped.
std::string EscapeHtml(std::string_view text);
// The same, appended to `out` (for the long loops of grids).
void AppendEscapedHtml(std::string& out, std::string_view text);

// The room WriteEscapedHtml needs for `size` bytes of text: an entity is at most six bytes,
// and each byte is written with one eight-byte copy whose excess the next byte overwrites.
constexpr std::size_t EscapedHtmlRoom(std::size_t size) noexcept { return 6 * size + 2; }
// Writes `text` escaped as EscapeHtml does from `at`, which has EscapedHtmlRoom(text.size())
// bytes of room; returns where the escaped text ends.
char* WriteEscapedHtml(char* at, std::string_view text) noexcept;

// A JavaScript string literal body (without quotes) that is also safe inside HTML: quotes,
// backslashes, control characters and < > & are written as \uXXXX escapes.
std::string EscapeJsString(std::string_view text);

// A CSS value (colour, width) stripped to the characters such values use, so a theme value
// cannot close the style attribute or add declarations.
std::string SafeCssValue(std::string_view value);

// `text` with every byte outside the unreserved set percent-encoded; "/" kept when asked.
std::string PercentEncode(std::string_view text, bool keepSlashes);

} // namespace platform::web
