#pragma once
// Picture files: decoded by their content through libvips (JPEG, PNG, GIF, TIFF, WebP and
// whatever else it reads), else by Qt's readers after the file's extension; resampled with the
// Lanczos3 kernel; written as JPEG at a quality. Safe to call from several threads.

#include "image/Picture.h"

#include <filesystem>
#include <string>

namespace platform::image {

// The whole picture. Throws std::runtime_error naming the file when no reader can decode it.
Picture LoadPicture(const std::filesystem::path& file);

// `picture` resampled to exactly `width` x `height` (the aspect ratio is not kept) with the
// Lanczos3 kernel. Throws std::invalid_argument for a size below 1.
Picture Resample(const Picture& picture, int width, int height);

// The picture file made `width` x `height` as Resample makes it, decoding large JPEGs at a
// reduced size first, as libvips does for its own thumbnails. Throws like LoadPicture.
Picture Thumbnail(const std::filesystem::path& file, int width, int height);

// A baseline JPEG file of `picture`; `quality` 1..100 (others are clamped).
std::string EncodeJpeg(const Picture& picture, int quality);

} // namespace platform::image
