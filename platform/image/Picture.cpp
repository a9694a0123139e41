#include "image/Picture.h"

#include <stdexcept>
#include <string>

namespace platform::image {

namespace {
constexpr int kMaxSide = 65535;  // what both the bitmap header and libvips take
}

Picture::Picture(int width, int height, Rgb colour) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("picture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    pixels_.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = colour.red;
        pixels_[i + 1] = colour.green;
        pixels_[i + 2] = colour.blue;
    }
}

Rgb Picture::Pixel(int x, int y) const noexcept {
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {p[0], p[1], p[2]};
}

void Picture::SetPixel(int x, int y, Rgb colour) noexcept {
    std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    p[0] = colour.red;
    p[1] = colour.green;
    p[2] = colour.blue;
}

} // namespace platform::image
