#include "image/PictureCodec.h"

#include "image/VipsPicture.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform::image {

using vips::VImage;
using vips::VSource;
namespace bridge = vips_bridge;

namespace {

// Qt's readers, by the extension's format name, for what libvips cannot read.
Picture LoadWithQt(const std::filesystem::path& file, const std::string& vipsError) {
    std::string format = file.extension().string();
    if (!format.empty())
        format.erase(0, 1);
    QImageReader reader(QString::fromStdString(file.string()), QByteArray::fromStdString(format));
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    if (read.isNull())
        throw std::runtime_error("Cannot decode picture " + file.string() + ": " + vipsError +
                                 "; " + reader.errorString().toStdString());
    const QImage argb = read.convertToFormat(QImage::Format_ARGB32);
    Picture picture(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            // Transparent parts lie over white, as libvips' loads are flattened.
            const auto over = [alpha](int value) {
                return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
            };
            picture.SetPixel(x, y, {over(qRed(pixel)), over(qGreen(pixel)), over(qBlue(pixel))});
        }
    }
    return picture;
}

VSource SourceOf(const std::filesystem::path& file) {
    // A source, not a file name: libvips reads "[...]" in a file name as load options.
    return VSource::new_from_file(file.c_str());
}

// libvips' rounding of the scale can miss the size by a pixel; the edge is repeated or cut.
VImage ExactSize(VImage image, int width, int height) {
    if (image.width() == width && image.height() == height)
        return image;
    return image.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height,
                         VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

void CheckSize(int width, int height) {
    if (width < 1 || height < 1)
        throw std::invalid_argument("picture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
}

} // namespace

Picture LoadPicture(const std::filesystem::path& file) {
    bridge::EnsureVips();
    try {
        return bridge::ToPicture(VImage::new_from_source(SourceOf(file), "",
                                                         VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)));
    } catch (const vips::VError& error) {
        return LoadWithQt(file, error.what());
    }
}

Picture Resample(const Picture& picture, int width, int height) {
    CheckSize(width, height);
    if (picture.Empty())
        throw std::invalid_argument("an empty picture cannot be resampled");
    bridge::EnsureVips();
    try {
        const VImage in = bridge::ViewOf(picture);
        const double hscale = static_cast<double>(width) / picture.Width();
        const double vscale = static_cast<double>(height) / picture.Height();
        VImage out = in.resize(hscale, VImage::option()
                                           ->set("vscale", vscale)
                                           ->set("kernel", VIPS_KERNEL_LANCZOS3));
        return bridge::ToPicture(ExactSize(out, width, height));
    } catch (const vips::VError& error) {
        throw std::runtime_error(std::string("Cannot resample picture: ") + error.what());
    }
}

Picture Thumbnail(const std::filesystem::path& file, int width, int height) {
    CheckSize(width, height);
    bridge::EnsureVips();
    try {
        VImage out = VImage::thumbnail_source(SourceOf(file), width,
                                              VImage::option()
                                                  ->set("height", height)
                                                  ->set("size", VIPS_SIZE_FORCE));
        return bridge::ToPicture(ExactSize(out, width, height));
    } catch (const vips::VError& error) {
        return Resample(LoadWithQt(file, error.what()), width, height);
    }
}

std::string EncodeJpeg(const Picture& picture, int quality) {
    if (picture.Empty())
        throw std::invalid_argument("an empty picture makes no JPEG");
    bridge::EnsureVips();
    try {
        void* buffer = nullptr;
        std::size_t size = 0;
        bridge::ViewOf(picture).write_to_buffer(".jpg", &buffer, &size,
                                                VImage::option()
                                                    ->set("Q", std::clamp(quality, 1, 100))
                                                    ->set("strip", true));
        std::string bytes(static_cast<const char*>(buffer), size);
        g_free(buffer);
        return bytes;
    } catch (const vips::VError& error) {
        throw std::runtime_error(std::string("Cannot write JPEG: ") + error.what());
    }
}

} // namespace platform::image
