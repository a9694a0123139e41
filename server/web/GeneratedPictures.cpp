#include "GeneratedPictures.h"

#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "files/Wildcard.h"
#include "image/BitmapWriter.h"
#include "image/PictureCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// FNV-1a: short, stable between runs, and enough to tell a library's pictures apart.
std::uint64_t Fingerprint(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string FingerprintOf(const fs::path& picture) {
    const auto size = fs::file_size(picture);
    const auto modified = fs::last_write_time(picture).time_since_epoch().count();
    const std::string key = picture.string() + '\0' + std::to_string(size) + '\0' + std::to_string(modified);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fingerprint(key)));
    return hex;
}

// Marks a picture file kept for reuse as used now, by its access time (its modification time,
// which browsers' copies are checked against, stays). False when it is not there; one that
// cannot be marked (another owner's) is used all the same.
bool MarkUsed(const fs::path& file) {
    const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0 || errno != ENOENT;
}

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

struct KeptPicture {
    timespec used{};
    std::uintmax_t bytes = 0;
    std::string name;
};

// The thumbnails and copies in `folder`, least recently used first.
std::vector<KeptPicture> KeptPictures(DIR* listing) {
    std::vector<KeptPicture> kept;
    while (const dirent* entry = ::readdir(listing)) {
        struct stat info {};
        if (!platform::files::MatchesMask(entry->d_name, "$IMGL*.*") ||
            ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        kept.push_back({info.st_atim, static_cast<std::uintmax_t>(info.st_size), entry->d_name});
    }
    std::sort(kept.begin(), kept.end(), [](const KeptPicture& a, const KeptPicture& b) {
        if (a.used.tv_sec != b.used.tv_sec)
            return a.used.tv_sec < b.used.tv_sec;
        if (a.used.tv_nsec != b.used.tv_nsec)
            return a.used.tv_nsec < b.used.tv_nsec;
        return a.name < b.name;
    });
    return kept;
}

// Removes the least recently used pictures until what is left is within `bound`, but never
// `made` (one just written, which a page is about to show).
void Trim(const fs::path& filesFolder, const GeneratedPictureBound& bound, const std::string& made) noexcept {
    try {
        const std::unique_ptr<DIR, DirCloser> listing(::opendir(filesFolder.c_str()));
        if (!listing)
            return;
        const auto kept = KeptPictures(listing.get());
        std::size_t files = kept.size();
        std::uintmax_t bytes = 0;
        for (const auto& picture : kept)
            bytes += picture.bytes;
        for (const auto& picture : kept) {
            if (files <= 1 || (files <= bound.files && bytes <= bound.bytes))
                break;
            if (picture.name == made)
                continue;
            // One already removed by another session's trim counts as removed.
            if (::unlinkat(::dirfd(listing.get()), picture.name.c_str(), 0) == 0 || errno == ENOENT) {
                --files;
                bytes -= picture.bytes;
            }
        }
    } catch (...) {
        // Out of memory listing the folder: the next picture made tries again.
    }
}

// `write` makes the file `name` under `filesFolder` unless it is there; either way it is the
// most recently used one then.
template <typename Write>
std::string Keep(const fs::path& filesFolder, const std::string& name, const GeneratedPictureBound& bound, Write&& write) {
    const fs::path target = filesFolder / name;
    if (!MarkUsed(target)) {
        write(target);
        Trim(filesFolder, bound, name);
    }
    return name;
}

} // namespace

void TrimGeneratedPictures(const fs::path& filesFolder, const GeneratedPictureBound& bound) {
    Trim(filesFolder, bound, {});
}

std::string ThumbnailName(const fs::path& picture, int width, int height) {
    return "$IMGLX" + FingerprintOf(picture) + "_" + std::to_string(width) + "x" + std::to_string(height) + ".bmp";
}

std::string PictureCopyName(const fs::path& picture) {
    return "$IMGL" + FingerprintOf(picture) + picture.extension().string();
}

std::string SnapshotName(const std::string& userName, const std::tm& when) {
    return "$Dsk" + userName + std::to_string(when.tm_year + 1900) + std::to_string(when.tm_mon + 1) +
           std::to_string(when.tm_mday) + std::to_string(when.tm_hour) + std::to_string(when.tm_min) +
           std::to_string(when.tm_sec) + ".jpg";
}

std::string MakeThumbnail(const fs::path& picture, const fs::path& filesFolder, int width, int height,
                          const GeneratedPictureBound& bound) {
    return Keep(filesFolder, ThumbnailName(picture, width, height), bound, [&](const fs::path& target) {
        platform::files::WriteFileAtomic(target, platform::image::EncodeBmp24(platform::image::Thumbnail(picture, width, height)));
    });
}

std::string CopyPicture(const fs::path& picture, const fs::path& filesFolder, const GeneratedPictureBound& bound) {
    return Keep(filesFolder, PictureCopyName(picture), bound, [&](const fs::path& target) {
        platform::files::WriteFileAtomic(target, platform::files::ReadFileBytes(picture));
    });
}
