#pragma once
// Pictures for the image preview: the format is taken from the file's content first, and
// from its extension when no reader recognises the content.

#include <QImage>

#include <filesystem>

// Throws std::runtime_error with the reader's text when neither way reads the file.
QImage LoadPicture(const std::filesystem::path& file);
