// The picker's palette and hint texts.
#include "ColorPalette.h"
#include "HtmlColor.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Each whitespace-separated token in palette.txt must equal the six-digit upper-case hex of the
// entry at the same index; the message gives the grid row, e.g. index 13 with 12 columns is row 2.
// The file must hold exactly 256 entries.
TEST(ColorPaletteTest, TheEntriesMatchTheTableInOrder) {
    std::istringstream expected(testsupport::ReadAll(HALVIK_FIXTURES_DIR "/remote/palette.txt"));
    const auto& palette = PickerPalette();
    std::size_t at = 0;
    for (std::string entry; expected >> entry; ++at) {
        ASSERT_LT(at, palette.size());
        char text[7];
        // The 7-byte buffer fits six hex digits and the terminating null.
        std::snprintf(text, sizeof text, "%06X", palette[at]);
        EXPECT_EQ(text, entry) << "entry " << at << ", row " << at / kPaletteColumns + 1;
    }
    EXPECT_EQ(at, 256u);
}

// "\r" becomes "\n", and "%hex" is consumed whole before "%h". The bool decides what a bare "%h"
// means: false gives the hue ("H: 0"), true gives the hex ("Hex: FF0000").
TEST(ColorPaletteTest, HintsFillTheirPlaceholders) {
    HintColor red;
    red.red = 255;
    red.hue = 0;
    red.saturation = 100;
    red.lightness = 50;
    red.value = 100;
    EXPECT_EQ(FormatColorHint("H: %h S: %s\rHex: %hex", red, false), "H: 0 S: 100\nHex: FF0000");
    EXPECT_EQ(FormatColorHint("RGB(%r, %g, %b)\rHex: %h", red, true), "RGB(255, 0, 0)\nHex: FF0000");
    EXPECT_EQ(FormatColorHint("Luminance: %l", red, false), "Luminance: 50");
    EXPECT_EQ(FormatColorHint("H: %h S: %s V: %v\rHex: %hex", red, false), "H: 0 S: 100 V: 100\nHex: FF0000");
}

} // namespace
