// Pictures decoded by their content (with Qt's readers behind libvips), resampled to exact
// sizes with Lanczos3, and written as JPEG at a quality.
#include "image/PictureCodec.h"
#include "support/CaseName.h"

#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::image;

namespace {

// A picture with a different colour in each quadrant.
QImage Quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, lower = y >= height / 2;
            image.setPixel(x, y, right ? (lower ? qRgb(0, 0, 255) : qRgb(0, 255, 0))
                                       : (lower ? qRgb(255, 255, 0) : qRgb(255, 0, 0)));
        }
    }
    return image;
}

std::filesystem::path Save(const QImage& image, const std::filesystem::path& file, const char* format) {
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), format)) << file;
    return file;
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

::testing::AssertionResult IsQuadrants(const Picture& p, int tolerance) {
    const int w = p.Width(), h = p.Height();
    const std::pair<Rgb, Rgb> checks[] = {
        {p.Pixel(w / 4, h / 4), {255, 0, 0}},     {p.Pixel(3 * w / 4, h / 4), {0, 255, 0}},
        {p.Pixel(w / 4, 3 * h / 4), {255, 255, 0}}, {p.Pixel(3 * w / 4, 3 * h / 4), {0, 0, 255}}};
    for (const auto& [got, want] : checks) {
        if (!Near(got, want, tolerance))
            return ::testing::AssertionFailure()
                   << "pixel " << int(got.red) << "," << int(got.green) << "," << int(got.blue);
    }
    return ::testing::AssertionSuccess();
}

struct DecodeCase {
    const char* file;    // the name the picture is stored under
    const char* format;  // what it really is
    int tolerance;       // lossy formats come back close, not equal
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.file;
}

class Decode : public ::testing::TestWithParam<DecodeCase> {
protected:
    testsupport::TempFolder folder;
};

TEST_P(Decode, ReadsThePictureWhateverItsNameSays) {
    const auto& c = GetParam();
    const auto file = Save(Quadrants(40, 30), folder / c.file, c.format);
    const Picture picture = LoadPicture(file);
    EXPECT_EQ(picture.Width(), 40);
    EXPECT_EQ(picture.Height(), 30);
    EXPECT_TRUE(IsQuadrants(picture, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Table, Decode, ::testing::Values(
    DecodeCase{"png named.jpg", "PNG", 0},    // libvips goes by the content
    DecodeCase{"photo.jpeg", "JPEG", 12},
    DecodeCase{"[page=1].png", "PNG", 0},     // brackets are no load options here
    DecodeCase{"old.bmp", "BMP", 0},
    DecodeCase{"icon.xpm", "XPM", 0},         // only Qt reads it, by the extension
    DecodeCase{"plain.ppm", "PPM", 0}),
                         testsupport::NamedBy<&DecodeCase::file>{});

TEST(DecodeFailure, NamesTheFileWhenNoReaderCanDecodeIt) {
    testsupport::TempFolder folder;
    const auto garbage = folder.Write("broken.jpg", "this is no picture at all");
    try {
        LoadPicture(garbage);
        FAIL() << "decoded garbage";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("broken.jpg"), std::string::npos) << error.what();
    }
    EXPECT_THROW(LoadPicture(folder / "missing.png"), std::runtime_error);
    EXPECT_THROW(Thumbnail(garbage, 80, 80), std::runtime_error);
}

TEST(DecodeTransparency, TransparentPartsLieOverWhite) {
    testsupport::TempFolder folder;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 0));
    const auto file = Save(image, folder / "clear.png", "PNG");
    EXPECT_EQ(LoadPicture(file).Pixel(1, 1), (Rgb{255, 255, 255}));
    EXPECT_EQ(Thumbnail(file, 8, 8).Pixel(4, 4), (Rgb{255, 255, 255}));
}

struct SizeCase {
    int fromWidth, fromHeight, toWidth, toHeight;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.fromWidth << "x" << c.fromHeight << " to " << c.toWidth << "x" << c.toHeight;
}

class Resampling : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Resampling, GivesExactlyTheSizeAskedAndKeepsASolidColour) {
    const auto& c = GetParam();
    const Rgb colour{200, 40, 90};
    const Picture out = Resample(Picture(c.fromWidth, c.fromHeight, colour), c.toWidth, c.toHeight);
    ASSERT_EQ(out.Width(), c.toWidth);
    ASSERT_EQ(out.Height(), c.toHeight);
    for (int y = 0; y < out.Height(); ++y) {
        for (int x = 0; x < out.Width(); ++x)
            ASSERT_TRUE(Near(out.Pixel(x, y), colour, 1)) << x << "," << y;
    }
}

TEST_P(Resampling, AThumbnailOfAFileHasTheSameSize) {
    const auto& c = GetParam();
    testsupport::TempFolder folder;
    const auto file = Save(Quadrants(c.fromWidth, c.fromHeight), folder / "q.png", "PNG");
    const Picture out = Thumbnail(file, c.toWidth, c.toHeight);
    ASSERT_EQ(out.Width(), c.toWidth);
    ASSERT_EQ(out.Height(), c.toHeight);
    if (c.toWidth >= 8 && c.toHeight >= 8) {
        EXPECT_TRUE(IsQuadrants(out, 40));  // the aspect is not kept: quadrants stay quadrants
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Resampling, ::testing::Values(
    SizeCase{640, 480, 80, 80},     // down, aspect changed
    SizeCase{1000, 10, 80, 80},     // a strip made square
    SizeCase{33, 17, 80, 80},       // up
    SizeCase{80, 80, 80, 80},       // the same size
    SizeCase{301, 199, 97, 61},     // odd sizes that round
    SizeCase{50, 50, 1, 1}),
                         testsupport::NamedByIndex{});

TEST(ResamplingErrors, ASizeBelowOneIsRefused) {
    EXPECT_THROW(Resample(Picture(4, 4), 0, 4), std::invalid_argument);
    EXPECT_THROW(Resample(Picture(), 4, 4), std::invalid_argument);
}

TEST(Jpeg, TheFileShrinksAsTheQualityFallsAndDecodesBack) {
    // Detail that JPEG has to spend bytes on: a gradient with a fine pattern over it.
    Picture picture(256, 192);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const auto noise = static_cast<std::uint8_t>((x * 7 + y * 13) % 64);
            picture.SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y + noise),
                                    static_cast<std::uint8_t>(128 + noise)});
        }
    }
    std::size_t previous = SIZE_MAX;
    for (int quality : {100, 90, 70, 40, 10, 1}) {
        const std::string jpeg = EncodeJpeg(picture, quality);
        ASSERT_GE(jpeg.size(), 4u);
        EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
        EXPECT_LT(jpeg.size(), previous) << "quality " << quality;
        previous = jpeg.size();
    }
    // Out-of-range qualities are clamped, not refused.
    EXPECT_EQ(EncodeJpeg(picture, 500), EncodeJpeg(picture, 100));
    EXPECT_EQ(EncodeJpeg(picture, -3), EncodeJpeg(picture, 1));

    testsupport::TempFolder folder;
    const auto file = folder.Write("back.jpg", EncodeJpeg(Picture(64, 48, {10, 200, 30}), 90));
    const Picture back = LoadPicture(file);
    EXPECT_EQ(back.Width(), 64);
    EXPECT_EQ(back.Height(), 48);
    EXPECT_TRUE(Near(back.Pixel(20, 20), {10, 200, 30}, 4));
}

} // namespace
