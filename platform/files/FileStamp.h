#pragma once
// What tells one version of a file from another, for readers that keep a file's contents until
// it changes. The inode changes with every atomic save, so a rewrite within one timestamp tick
// is still seen.

#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace platform::files {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& o) const noexcept {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }

    // The stamp of the file `path` leads to; nothing when no file is there.
    static std::optional<FileStamp> Of(const char* path) noexcept {
        struct stat info {};
        if (::stat(path, &info) != 0)
            return std::nullopt;
        return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    static std::optional<FileStamp> Of(const std::filesystem::path& path) noexcept { return Of(path.c_str()); }
};

// True when `path` names something (a file, a folder, or a link even if it leads nowhere).
inline bool NameExists(const std::filesystem::path& path) noexcept {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace platform::files
