#include "PlaylistObj.h"

#include "AppPaths.h"

#include "files/PathNames.h"

TPlaylistObj::TPlaylistObj()
    : FAudioFile(AppPaths().AppPath + "audio.xml"), FVideoFile(AppPaths().AppPath + "video.xml") {}

void TPlaylistObj::CloneLibrary(int kind, platform::data::Dataset& target) {
    if (kind != Audio && kind != Video)
        return;
    auto& data = kind == Audio ? FAudioData : FVideoData;
    auto& tried = kind == Audio ? FAudioTried : FVideoTried;
    const auto& file = kind == Audio ? FAudioFile : FVideoFile;
    try {
        std::lock_guard lock(mutex_);
        if (!tried) {
            // A catalogue that cannot be read now is not retried: later changes to the file
            // reach the stations after a restart, as a successful load does.
            tried = true;
            const auto existing = platform::files::ResolveNoCase(file);
            if (platform::files::ExistsNoCase(existing))
                data.LoadFromFile(existing);
        }
        if (data.Active())
            target = data.Clone();
    } catch (...) {
        // A damaged catalogue leaves the station without a library, not the server down.
    }
}
