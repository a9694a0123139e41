#include "MediaProbeHeaderFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MediaProbeHeaderFile::MediaProbeHeaderFile(const std::filesystem::path& path)
    : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (!file_.valid() || ::fstat(file_.get(), &info) != 0 || info.st_size < 0)
        return;
    size_ = static_cast<std::uint64_t>(info.st_size);
    open_ = true;
}

std::string MediaProbeHeaderFile::Read(std::uint64_t offset, std::size_t count) {
    if (!open_ || offset >= size_)
        return {};
    // Never more than the file holds, whatever size a header claims. Each range is read
    // straight into its text at its offset: the readers jump between a file's start and end,
    // where a stream's buffer would be read again and thrown away at every jump.
    std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::pread(file_.get(), bytes.data() + filled, bytes.size() - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}
