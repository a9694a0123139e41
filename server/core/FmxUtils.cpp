/*
 * Gives POSIX forms of a file attribute test and a checked file copy that raises the exception
 * types the header declares. HasAttr derives read-only, hidden and directory bits from stat,
 * access and the file name. CopyFile uses HasAttr to spot a folder target, then copies in 8 KiB
 * chunks through FileDescriptor wrappers.
 */
#include "FmxUtils.h"

#include "files/FileDescriptor.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Descriptor = platform::files::FileDescriptor;

constexpr std::size_t kChunk = 8192;

// Loops because write may take fewer bytes than asked; an interrupted call is retried, while zero
// or any other error ends the copy as a failure.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string Message(const char* format, const std::string& name) {
    std::string text = format;
    // Expects the format to hold "%s", as every format passed here does.
    text.replace(text.find("%s"), 2, name);
    return text;
}

} // namespace

bool HasAttr(const std::string& fileName, unsigned mask) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        return mask == 0;
    unsigned attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= faDirectory;
    // Read-only here means this process cannot write the file, not a stored flag; hidden means the
    // name starts with a dot.
    if (::access(fileName.c_str(), W_OK) != 0)
        attributes |= faReadOnly;
    if (std::filesystem::path(fileName).filename().string().starts_with('.'))
        attributes |= faHidden;
    return (attributes & mask) == mask;
}

void CopyFile(const std::string& source, const std::string& destination) {
    // A destination that names an existing folder gets the source's file name appended; e.g.
    // "/srv/www" and "a.jpg" give "/srv/www/a.jpg".
    std::string target = std::filesystem::absolute(destination).lexically_normal().string();
    if (HasAttr(target, faDirectory)) {
        if (!target.ends_with('/'))
            target += '/';
        target += std::filesystem::path(source).filename().string();
    }

    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid())
        throw EFOpenError(Message("Cannot open file %s", source));
    Descriptor out(::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!out.valid())
        throw EFCreateError(Message("Cannot create file %s", target));

    // A half-written copy is worse than none: every read and write is checked, and a failure
    // removes what was written before it is reported.
    struct stat created {};
    // Only a regular file is unlinked on failure, so a copy aimed at a device or pipe never
    // removes it.
    const bool regular = ::fstat(out.get(), &created) == 0 && S_ISREG(created.st_mode);
    auto fail = [&](const char* format, const std::string& name) {
        out.Close();
        if (regular)
            ::unlink(target.c_str());
        throw EInOutError(Message(format, name));
    };
    std::array<char, kChunk> buffer;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("Cannot read file %s", source);
        if (got == 0)
            break;
        if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(got)))
            fail("Cannot write file %s", target);
    }
    // Close can report a delayed write error, so its result counts as part of the copy.
    if (!out.Close())
        fail("Cannot write file %s", target);
}
