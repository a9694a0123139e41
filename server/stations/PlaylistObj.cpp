#include "PlaylistObj.h"

#include "AppPaths.h"

#include "files/PathNames.h"

TPlaylistObj::TPlaylistObj(DataFileNotices* notices)
    : FAudioFile(AppPaths().AppPath + "audio.xml"), FVideoFile(AppPaths().AppPath + "video.xml"),
      notices_(notices) {}

void TPlaylistObj::CloneLibrary(int kind, platform::data::Dataset& target) {
    if (kind != Audio && kind != Video)
        return;
    auto& data = kind == Audio ? FAudioData : FVideoData;
    auto& tried = kind == Audio ? FAudioTried : FVideoTried;
    const auto& file = kind == Audio ? FAudioFile : FVideoFile;
    std::lock_guard lock(mutex_);
    if (!tried) {
        // A catalogue that cannot be read now is not retried: later changes to the file
        // reach the stations after a restart, as a successful load does.
        tried = true;
        const auto existing = platform::files::ResolveNoCase(file);
        try {
            if (platform::files::ExistsNoCase(existing))
                data.LoadFromFile(existing);
        } catch (const std::exception& error) {
            // A damaged catalogue leaves the station without a library, not the server down.
            data.Close();
            if (notices_ != nullptr)
                notices_->ReportDamaged(existing, error.what());
        }
    }
    if (data.Active())
        target = data.Clone();
}
