#pragma once
// The font of a control: what the page designer set beside the style sheet's classes. Every
// part left at its default keeps what the page's style sheet gives.

#include <string>
#include <string_view>

namespace platform::web {

struct Font {
    std::string name;        // a family name ("Arial"); empty keeps the page's
    int size = 0;            // in points; 0 keeps the page's
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string color;       // a CSS colour; empty keeps the page's

    // Style bits as layout files store them: 1 bold, 2 italic, 4 underline, 8 strike-out.
    void SetStyleBits(int bits) noexcept;
};

// The CSS declarations of `font` ("font-family:...;font-size:8pt;..."), each ending in ";".
// A family name is quoted and keeps only the characters a font name is made of, so a name read
// from a file cannot end the declaration.
std::string FontDeclarations(const Font& font);

} // namespace platform::web
