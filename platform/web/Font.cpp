#include "web/Font.h"

#include "web/HtmlEscape.h"

#include <cctype>

namespace platform::web {
namespace {

std::string SafeFamilyName(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace

void Font::SetStyleBits(int bits) noexcept {
    bold = (bits & 1) != 0;
    italic = (bits & 2) != 0;
    underline = (bits & 4) != 0;
    strikeOut = (bits & 8) != 0;
}

std::string FontDeclarations(const Font& font) {
    std::string css;
    if (const auto family = SafeFamilyName(font.name); !family.empty())
        css += "font-family:\"" + family + "\";";
    if (font.size > 0)
        css += "font-size:" + std::to_string(font.size) + "pt;";
    if (font.bold)
        css += "font-weight:bold;";
    if (font.italic)
        css += "font-style:italic;";
    if (font.underline || font.strikeOut) {
        css += "text-decoration:";
        css += font.underline && font.strikeOut ? "underline line-through"
               : font.underline                 ? "underline"
                                                : "line-through";
        css += ";";
    }
    if (!font.color.empty())
        css += "color:" + SafeCssValue(font.color) + ";";
    return css;
}

} // namespace platform::web
