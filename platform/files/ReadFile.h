#pragma once
// Whole-file reads.

#include <filesystem>
#include <string>

namespace platform::files {

// The whole file as bytes. Throws std::system_error when it cannot be opened or read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace platform::files
