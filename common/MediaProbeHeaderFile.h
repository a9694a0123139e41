#pragma once
// Byte ranges of a media file for the readers that take common formats from their headers.

#include "files/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <string>

class MediaProbeHeaderFile {
public:
    // Opens `path` for reading; check IsOpen before use.
    explicit MediaProbeHeaderFile(const std::filesystem::path& path);

    bool IsOpen() const noexcept { return open_; }
    std::uint64_t Size() const noexcept { return size_; }

    // Up to `count` bytes from `offset`; fewer at the end of the file, none on an error.
    std::string Read(std::uint64_t offset, std::size_t count);

private:
    platform::files::FileDescriptor file_;
    std::uint64_t size_ = 0;
    bool open_ = false;
};
