#include "MediaProbeHeaderFile.h"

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
    std::string bytes(count, '\0');
    file_.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(file_.gcount()));
    return bytes;
}
