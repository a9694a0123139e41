#pragma once
// Escaping for everything a page writes: text and attribute values are escaped unless a
// component is explicitly marked raw, so outside text can never become markup or script.

#include <string>
#include <string_view>

namespace platform::web {

// Text for an element's content or a quoted attribute value: & < > " ' escaped.
std::string EscapeHtml(std::string_view text);
// The same, appended to `out` (for the long loops of grids).
void AppendEscapedHtml(std::string& out, std::string_view text);

// A JavaScript string literal body (without quotes) that is also safe inside HTML: quotes,
// backslashes, control characters and < > & are written as \uXXXX escapes.
std::string EscapeJsString(std::string_view text);

// A CSS value (colour, width) stripped to the characters such values use, so a theme value
// cannot close the style attribute or add declarations.
std::string SafeCssValue(std::string_view value);

// `text` with every byte outside the unreserved set percent-encoded; "/" kept when asked.
std::string PercentEncode(std::string_view text, bool keepSlashes);

} // namespace platform::web
