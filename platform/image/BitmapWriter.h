#pragma once
// 24-bit Windows bitmap files (the thumbnails' format): a 14-byte file header, a 40-byte
// BITMAPINFOHEADER, then the rows bottom-up in blue-green-red order, each padded to 4 bytes.

#include "image/Picture.h"

#include <string>

namespace platform::image {

// The whole file; throws std::invalid_argument for an empty picture.
std::string EncodeBmp24(const Picture& picture);

} // namespace platform::image
