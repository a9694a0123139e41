/*
 * Converts between Picture and libvips images. EnsureVips starts the library once per process.
 * ViewOf wraps a picture's own buffer as a 3-band 8-bit image. ToPicture reduces any decoded image
 * to 3-band 8-bit sRGB, then copies its pixels into a new Picture.
 */
#include "image/VipsPicture.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace platform::image::vips_bridge {

using vips::VImage;

void EnsureVips() {
    static std::once_flag once;
    static bool started = false;
    // Runs once. If VIPS_INIT fails, started stays false, so this call and every later one throws.
    std::call_once(once, [] {
        if (VIPS_INIT("halvik") != 0)
            return;
        vips_cache_set_max(0);
        started = true;
    });
    if (!started)
        throw std::runtime_error("libvips did not start");
}

VImage ViewOf(const Picture& picture) {
    return VImage::new_from_memory(const_cast<std::uint8_t*>(picture.Data()), picture.Size(),
                                   picture.Width(), picture.Height(), 3, VIPS_FORMAT_UCHAR);
}

namespace {

VImage ToSrgb(VImage image) {
    try {
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
            return image.colourspace(VIPS_INTERPRETATION_sRGB);
        return image;
    } catch (const vips::VError&) {
        // An interpretation libvips cannot convert: read the first bands as they stand.
        if (image.bands() < 3) {
            // A 1- or 2-band image, such as grey with alpha, becomes grey repeated in three bands,
            // and any second band is dropped.
            VImage grey = image.extract_band(0);
            return grey.bandjoin({grey, grey});
        }
        return image;
    }
}

} // namespace

Picture ToPicture(VImage image) {
    image = ToSrgb(image);
    // Flattening comes before the band cut, since cutting to three bands first would discard alpha
    // without laying it over white.
    if (image.has_alpha())
        image = image.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (image.bands() > 3)
        image = image.extract_band(0, VImage::option()->set("n", 3));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    Picture picture(image.width(), image.height());
    std::size_t size = 0;
    void* memory = image.write_to_memory(&size);
    // The buffer must be exactly width*height*3 bytes. Any other band count or sample size is
    // rejected, after the buffer is freed.
    if (size != picture.Size()) {
        g_free(memory);
        throw std::runtime_error("unexpected picture layout from libvips");
    }
    std::memcpy(picture.Data(), memory, size);
    g_free(memory);
    return picture;
}

} // namespace platform::image::vips_bridge
