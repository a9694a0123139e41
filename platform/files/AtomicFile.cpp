#include "files/AtomicFile.h"

#include "files/ErrnoError.h"
#include "files/SaveTemporaries.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform::files {
namespace {

// Creates the temporary file of a save and holds its flock, which tells a clean-up that the
// save is alive. A clean-up may have taken the name between create and lock; then try another.
//
// Earlier saves of this file that were cut short left their temporary files: each save clears
// them before it makes its own (once, also under the update lock), so files without an update
// lock (thumbnails, lists, pages) do not collect them, a save killed at any point leaves at most
// its own, and on a full disk their room is free before the new bytes need it. A save still
// running holds its file's flock and keeps it.
FileDescriptor CreateTemporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
    RemoveLeftoverTemporaries(path);
    for (;;) {
        temporary = TemporaryPathFor(path);
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            throw ErrnoError("cannot create", temporary);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return fd; // a file system without flock: nothing to tell a clean-up with
            continue;      // a clean-up holds it and removes it
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0 || info.st_nlink > 0)
            return fd;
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

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path, std::optional<std::filesystem::perms> mode)
    : path_(std::move(path)), mode_(ModeFor(path_, mode)), fd_(CreateTemporary(path_, temporary_)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_)
        ::unlink(temporary_.c_str());
}

void AtomicFileWriter::Write(std::string_view bytes) {
    WriteAll(bytes);
    // Start the disk writing the part already written while the rest is still being made, so
    // that the flush in Commit waits for the last part only. A hint: its failure is no error
    // (the flush reports any).
    if (written_ - flushedFrom_ >= kWriteBehind) {
        ::sync_file_range(fd_.get(), static_cast<off_t>(flushedFrom_), static_cast<off_t>(written_ - flushedFrom_),
                          SYNC_FILE_RANGE_WRITE);
        flushedFrom_ = written_;
    }
}

void AtomicFileWriter::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ErrnoError("cannot write", temporary_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        written_ += static_cast<std::size_t>(written);
    }
}

void AtomicFileWriter::Commit() {
    if (::fchmod(fd_.get(), mode_) != 0)
        throw ErrnoError("cannot set the mode of", temporary_);
    if (::fsync(fd_.get()) != 0)
        throw ErrnoError("cannot flush", temporary_);
    // Renamed while still open: closing would drop the flock that keeps a clean-up away.
    // The fsync above has already reported any write error a close could show.
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw ErrnoError("cannot replace", path_);
    committed_ = true;
    fd_.Close();
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     std::optional<std::filesystem::perms> mode) {
    AtomicFileWriter file(path, mode);
    file.Write(bytes);
    file.Commit();
}

} // namespace platform::files
