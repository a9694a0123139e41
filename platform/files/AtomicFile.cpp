#include "files/AtomicFile.h"

#include "files/ErrnoError.h"
#include "files/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::files {
namespace {

std::string TemporaryNameFor(const std::filesystem::path& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const auto token = random();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(token));
    return "." + path.filename().string() + suffix;
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ErrnoError("cannot write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

mode_t ModeFor(const std::filesystem::path& path, std::optional<std::filesystem::perms> mode) {
    if (mode)
        return static_cast<mode_t>(*mode);
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::optional<std::filesystem::perms> mode) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const auto temporary = folder / TemporaryNameFor(path);
    const mode_t permissions = ModeFor(path, mode);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        throw ErrnoError("cannot create", temporary);
    try {
        WriteAll(fd.get(), bytes, temporary);
        if (::fchmod(fd.get(), permissions) != 0)
            throw ErrnoError("cannot set the mode of", temporary);
        if (::fsync(fd.get()) != 0)
            throw ErrnoError("cannot flush", temporary);
        if (!fd.Close())
            throw ErrnoError("cannot close", temporary);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw ErrnoError("cannot replace", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

} // namespace platform::files
