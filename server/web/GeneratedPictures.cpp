#include "GeneratedPictures.h"

#include "files/AtomicFile.h"
#include "files/ReadFile.h"
#include "image/BitmapWriter.h"
#include "image/PictureCodec.h"

#include <cstdint>
#include <cstdio>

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

} // namespace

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

std::string MakeThumbnail(const fs::path& picture, const fs::path& filesFolder, int width, int height) {
    const std::string name = ThumbnailName(picture, width, height);
    const fs::path target = filesFolder / name;
    if (!fs::exists(target))
        platform::files::WriteFileAtomic(target, platform::image::EncodeBmp24(platform::image::Thumbnail(picture, width, height)));
    return name;
}

std::string CopyPicture(const fs::path& picture, const fs::path& filesFolder) {
    const std::string name = PictureCopyName(picture);
    const fs::path target = filesFolder / name;
    if (!fs::exists(target))
        platform::files::WriteFileAtomic(target, platform::files::ReadFileBytes(picture));
    return name;
}
