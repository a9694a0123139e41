/*
 * Keeps the audio and video catalogues read from audio.xml and video.xml in the application
 * directory, reading one again only when its file's stamp differs from the stamp seen last.
 * CloneLibrary and LibraryVersion both take mutex_ and then call Refresh, so a clone and a version
 * check each see a settled reading.
 */
#include "PlaylistObj.h"

#include "AppPaths.h"

#include "files/FileStamp.h"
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
    const auto stamp = platform::files::FileStamp::Of(path);
    // The first call always reads, since tried starts false; later calls skip when the stamp is
    // unchanged, including a file that is still missing.
    if (catalogue.tried && catalogue.stamp == stamp)
        return;
    catalogue.tried = true;
    // The stamp is stored before loading, so a file that fails to load is not read again until it
    // changes on disk.
    catalogue.stamp = stamp;
    if (!stamp.has_value())
        return;
    try {
        // Loading into a local Dataset means a throw leaves catalogue.data and version as they
        // were.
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
        // A catalogue never read successfully is inactive and leaves target untouched.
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
