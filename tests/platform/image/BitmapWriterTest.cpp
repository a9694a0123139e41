// The thumbnails' bitmap files, field by field: the headers and the padded, bottom-up rows.
#include "image/BitmapWriter.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using platform::image::EncodeBmp24;
using platform::image::Picture;
using platform::image::Rgb;

namespace {

std::uint32_t At32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + i]);
    return value;
}

std::uint16_t At16(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

struct SizeCase {
    int width, height;
    std::uint32_t stride;  // bytes a row, padded to 4
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

class BitmapHeader : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BitmapHeader, DescribesA24BitBottomUpBitmap) {
    const auto [width, height, stride] = GetParam();
    const std::string bmp = EncodeBmp24(Picture(width, height, {1, 2, 3}));
    ASSERT_EQ(bmp.size(), 54 + stride * height);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(At32(bmp, 2), bmp.size());  // file size
    EXPECT_EQ(At32(bmp, 6), 0u);          // reserved
    EXPECT_EQ(At32(bmp, 10), 54u);        // pixels start after both headers
    EXPECT_EQ(At32(bmp, 14), 40u);        // BITMAPINFOHEADER
    EXPECT_EQ(At32(bmp, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(At32(bmp, 22), static_cast<std::uint32_t>(height));  // positive: bottom-up
    EXPECT_EQ(At16(bmp, 26), 1);           // planes
    EXPECT_EQ(At16(bmp, 28), 24);          // bits per pixel
    EXPECT_EQ(At32(bmp, 30), 0u);          // BI_RGB
    EXPECT_EQ(At32(bmp, 34), stride * height);
    EXPECT_EQ(At32(bmp, 46), 0u);          // no palette
}

INSTANTIATE_TEST_SUITE_P(Table, BitmapHeader, ::testing::Values(
    SizeCase{80, 80, 240},  // no padding
    SizeCase{1, 1, 4},      // 3 bytes padded to 4
    SizeCase{5, 3, 16},     // 15 bytes padded to 16
    SizeCase{6, 2, 20}),
                         testsupport::NamedByIndex{});   // 18 bytes padded to 20

TEST(BitmapRows, StandBottomUpInBlueGreenRedOrderWithZeroPadding) {
    Picture picture(3, 2);
    picture.SetPixel(0, 0, {255, 0, 0});   // top row: red, green, blue
    picture.SetPixel(1, 0, {0, 255, 0});
    picture.SetPixel(2, 0, {0, 0, 255});
    picture.SetPixel(0, 1, {10, 20, 30});  // bottom row
    picture.SetPixel(1, 1, {40, 50, 60});
    picture.SetPixel(2, 1, {70, 80, 90});
    const std::string bmp = EncodeBmp24(picture);
    const std::string rows = bmp.substr(54);
    const std::string expected = std::string("\x1e\x14\x0a\x3c\x32\x28\x5a\x50\x46", 9) +
                                 std::string(3, '\0') +
                                 std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00", 9) +
                                 std::string(3, '\0');
    EXPECT_EQ(rows, expected);
}

TEST(BitmapRows, AnEmptyPictureIsRefused) {
    EXPECT_THROW(EncodeBmp24(Picture()), std::invalid_argument);
}

} // namespace
