/*
 * Copies the default screen's root window of an X server into a Picture. It first checks that a
 * display can be opened, then tries a shared-memory copy, then falls back to XGetImage when the
 * server has no shared memory or refuses it. ToPicture turns the XImage's raw pixel values into
 * 8-bit RGB, either through a direct byte path for the common 32-bit layout or per pixel through
 * the Channel masks.
 */
#include "image/ScreenCapture.h"

#include "image/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace platform::image {

namespace {

// One colour channel of a pixel value, scaled to 8 bits.
class Channel {
public:
    // The shift is the mask's trailing zero count and max_ is the mask shifted down. For a 16-bit
    // red mask 0xF800 that gives shift 11 and max 31, so a field of 16 becomes 16*255/31 = 131.
    explicit Channel(unsigned long mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          max_(mask == 0 ? 0 : mask >> shift_) {}
    std::uint8_t Of(unsigned long pixel) const noexcept {
        // A zero mask has no bits of this channel, so it reads 0 instead of dividing by zero.
        if (max_ == 0)
            return 0;
        return static_cast<std::uint8_t>(((pixel & mask_) >> shift_) * 255 / max_);
    }

private:
    unsigned long mask_;
    int shift_;
    unsigned long max_;
};

Picture ToPicture(XImage* image) {
    Picture picture(image->width, image->height);
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    // With these masks in little-endian order, each pixel's bytes lie in memory as blue, green,
    // red, unused. That is why p[2] is red, and why no per-pixel XGetPixel call is needed.
    const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                      image->blue_mask == 0xFF;
    for (int y = 0; y < image->height; ++y) {
        const auto* line = reinterpret_cast<const std::uint8_t*>(image->data) +
                           static_cast<std::size_t>(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            if (bgrx) {
                const std::uint8_t* p = line + x * 4;
                picture.SetPixel(x, y, {p[2], p[1], p[0]});
            } else {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.SetPixel(x, y, {red.Of(pixel), green.Of(pixel), blue.Of(pixel)});
            }
        }
    }
    return picture;
}

} // namespace

std::optional<Picture> CaptureRootWindow(const std::string& displayName) {
    // An empty name with no usable $DISPLAY yields nullopt before any connection is tried.
    if (displayName.empty()) {
        const char* name = std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0')
            return std::nullopt;
    }
    std::optional<XDisplay> display;
    try {
        display.emplace(displayName);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    Display* x = display->Get();
    const int screen = DefaultScreen(x);
    const int width = DisplayWidth(x, screen);
    const int height = DisplayHeight(x, screen);
    try {
        XShmImage shared(*display, width, height);
        // ToPicture copies the pixels while `shared` still exists. A false result falls through to
        // the plain copy.
        if (shared.CopyRoot())
            return ToPicture(shared.Get());
    } catch (const std::runtime_error&) {
        // No shared memory with this server: the plain copy below.
    }
    XImageHandle image = GetRootImage(*display, width, height);
    if (!image)
        throw std::runtime_error("Cannot read the screen of the X display");
    return ToPicture(image.Get());
}

} // namespace platform::image
