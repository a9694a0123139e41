#include "MediaProbeHeaderFile.h"

#include <algorithm>

MediaProbeHeaderFile::MediaProbeHeaderFile(const std::filesystem::path& path)
    : file_(path, std::ios::binary | std::ios::ate) {
    if (!file_)
        return;
    const auto end = file_.tellg();
    if (end < 0)
        return;
    size_ = static_cast<std::uint64_t>(end);
    open_ = true;
}

std::string MediaProbeHeaderFile::Read(std::uint64_t offset, std::size_t count) {
    if (!open_ || offset >= size_)
        return {};
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    // Never more than the file holds, whatever size a header claims.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)), '\0');
    file_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file_.gcount()));
    return bytes;
}
