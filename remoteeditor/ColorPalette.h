#pragma once
// The colours of the picker's "Palette" page and the hint texts of its pickers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The 256 palette entries as 0xRRGGBB, in the order the page shows them, 12 to a row.
const std::array<std::uint32_t, 256>& PickerPalette() noexcept;
inline constexpr int kPaletteColumns = 12;

// The components of a colour a hint can show.
struct HintColor {
    int red = 0, green = 0, blue = 0;
    int hue = 0;        // degrees, 0..359
    int saturation = 0; // percent, as the picker measures it
    int lightness = 0;  // percent (HSL)
    int value = 0;      // percent (HSV)
};

// A picker's hint: %hex is the RRGGBB text, %r %g %b the components, %s %l %v saturation,
// lightness and value; %h is the hue, or the RRGGBB text for pickers that give hues no place
// (`hexForH`). "\r" breaks the line.
std::string FormatColorHint(std::string_view format, const HintColor& color, bool hexForH);
