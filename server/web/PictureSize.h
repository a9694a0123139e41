#pragma once
// The width and height of a picture file (GIF, PNG, BMP or JPEG), read from its header, for
// laying out picture buttons without decoding the pictures.

#include <filesystem>

struct PictureSize {
    int width = 0;
    int height = 0;
};

// Throws std::runtime_error when the file cannot be read or is no picture of those kinds.
PictureSize ReadPictureSize(const std::filesystem::path& file);
