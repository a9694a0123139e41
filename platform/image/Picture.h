#pragma once
// A picture in memory: 8-bit RGB pixels, rows top to bottom, no padding. What the decoders
// give, the resampler takes and gives, and the JPEG and bitmap writers take.

#include <cstdint>
#include <vector>

namespace platform::image {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

class Picture {
public:
    Picture() = default;
    // A picture of `width` x `height` in one colour; throws std::invalid_argument for a size
    // below 1 or above 65535 pixels a side.
    Picture(int width, int height, Rgb colour = {});

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    bool Empty() const noexcept { return width_ == 0 || height_ == 0; }

    Rgb Pixel(int x, int y) const noexcept;
    void SetPixel(int x, int y, Rgb colour) noexcept;
    // Three bytes a pixel, red first.
    std::uint8_t* Data() noexcept { return pixels_.data(); }
    const std::uint8_t* Data() const noexcept { return pixels_.data(); }
    std::size_t Size() const noexcept { return pixels_.size(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace platform::image
