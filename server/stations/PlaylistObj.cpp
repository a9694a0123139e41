#include "PlaylistObj.h"

#include "AppPaths.h"

#include "files/PathNames.h"

#include <system_error>

TPlaylistObj::TPlaylistObj(DataFileNotices* notices)
    : FAudioFile(AppPaths().AppPath + "audio.xml"), FVideoFile(AppPaths().AppPath + "video.xml"),
      notices_(notices) {}

TPlaylistObj::Catalogue* TPlaylistObj::CatalogueOf(int kind) noexcept {
    if (kind == Audio)
        return &FAudio;
    if (kind == Video)
        return &FVideo;
    return nullptr;
}

void TPlaylistObj::Refresh(const std::string& file, Catalogue& catalogue) {
    const auto path = platform::files::ResolveNoCase(file);
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    const bool present = !error;
    const auto size = present ? std::filesystem::file_size(path, error) : 0;
    if (catalogue.tried && present == catalogue.present && modified == catalogue.modified &&
        size == catalogue.size)
        return;
    catalogue.tried = true;
    catalogue.present = present;
    catalogue.modified = modified;
    catalogue.size = size;
    if (!present)
        return;
    try {
        platform::data::Dataset rows;
        rows.LoadFromFile(path);
        catalogue.data = std::move(rows);
        ++catalogue.version;
    } catch (const std::exception& error) {
        // A file caught half-written or damaged leaves the rows read before; the owner is told.
        if (notices_ != nullptr)
            notices_->ReportDamaged(path, error.what());
    }
}

void TPlaylistObj::CloneLibrary(int kind, platform::data::Dataset& target) {
    Catalogue* catalogue = CatalogueOf(kind);
    if (catalogue == nullptr)
        return;
    try {
        std::lock_guard lock(mutex_);
        Refresh(kind == Audio ? FAudioFile : FVideoFile, *catalogue);
        if (catalogue->data.Active())
            target = catalogue->data.Clone();
    } catch (...) {
        // A damaged catalogue leaves the station without a library, not the server down.
    }
}

std::uint64_t TPlaylistObj::LibraryVersion(int kind) {
    Catalogue* catalogue = CatalogueOf(kind);
    if (catalogue == nullptr)
        return 0;
    std::lock_guard lock(mutex_);
    try {
        Refresh(kind == Audio ? FAudioFile : FVideoFile, *catalogue);
    } catch (...) {
    }
    return catalogue->version;
}
