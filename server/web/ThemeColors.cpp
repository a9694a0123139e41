#include "ThemeColors.h"

#include <cstdio>

std::string CssColor(TColor color) {
    if (color == clNone)
        return {};
    const auto value = static_cast<std::uint32_t>(color);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", value & 0xFF, (value >> 8) & 0xFF,
                  (value >> 16) & 0xFF);
    return text;
}
