#include "ColorPalette.h"

#include "HtmlColor.h"

namespace {

std::array<std::uint32_t, 256> MakePalette() {
    constexpr std::uint32_t steps[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    std::array<std::uint32_t, 256> palette{};
    std::size_t at = 0;
    auto put = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) { palette[at++] = r << 16 | g << 8 | b; };
    // Rows 1-18: three blocks of six rows. Each row holds one red; its first six entries rise
    // in blue at one green, the last six fall in blue at the next green.
    constexpr int blockRed[3][6] = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}};
    for (int block = 0; block < 3; ++block)
        for (int row = 0; row < 6; ++row) {
            const std::uint32_t red = steps[blockRed[block][row]];
            for (int blue = 0; blue < 6; ++blue)
                put(red, steps[block * 2], steps[blue]);
            for (int blue = 5; blue >= 0; --blue)
                put(red, steps[block * 2 + 1], steps[blue]);
        }
    for (int i = 0; i < 12; ++i)
        put(0, 0, 0);
    for (std::uint32_t rgb : {0x990000u, 0x999900u, 0x009900u, 0x009999u, 0x000099u, 0x990099u})
        put(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    for (int i = 0; i < 6; ++i)
        put(0, 0, 0);
    for (std::uint32_t rgb : {0xFF0000u, 0xFFFF00u, 0x00FF00u, 0x00FFFFu, 0x0000FFu, 0xFF00FFu,
                              0xFFFFFFu, 0xCCCCCCu, 0x999999u, 0x666666u, 0x333333u, 0x000000u})
        put(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    // The last four entries stay 000000.
    return palette;
}

void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

const std::array<std::uint32_t, 256>& PickerPalette() noexcept {
    static const std::array<std::uint32_t, 256> palette = MakePalette();
    return palette;
}

std::string FormatColorHint(std::string_view format, const HintColor& color, bool hexForH) {
    const std::string hex = ColorToHex(color.red + color.green * 256 + color.blue * 65536);
    std::string text(format);
    ReplaceAll(text, "%hex", hex);
    ReplaceAll(text, "%h", hexForH ? hex : std::to_string(color.hue));
    ReplaceAll(text, "%r", std::to_string(color.red));
    ReplaceAll(text, "%g", std::to_string(color.green));
    ReplaceAll(text, "%b", std::to_string(color.blue));
    ReplaceAll(text, "%s", std::to_string(color.saturation));
    ReplaceAll(text, "%l", std::to_string(color.lightness));
    ReplaceAll(text, "%v", std::to_string(color.value));
    ReplaceAll(text, "\r", "\n");
    return text;
}
