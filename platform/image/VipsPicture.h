#pragma once
// Between our pictures and libvips images, for the codec code of this folder only.

#include "image/Picture.h"

#include <vips/vips8>

namespace platform::image::vips_bridge {

// Starts libvips once per process (its operation cache off: a picture file that changed must
// be read again); throws std::runtime_error when it cannot start.
void EnsureVips();

// A view of `picture`'s pixels; the picture must outlive the image and what is made from it.
vips::VImage ViewOf(const Picture& picture);

// The image as 8-bit RGB: other colour spaces converted, transparency laid over white,
// extra bands dropped. Throws vips::VError.
Picture ToPicture(vips::VImage image);

} // namespace platform::image::vips_bridge
