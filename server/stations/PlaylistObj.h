#pragma once
// The audio and video catalogues that the file stations play from: each is read on first use
// and read again when its file has changed on disk since (a catalogue that no longer reads
// keeps the rows read last), and every station gets its own cursor over the same rows.

#include "DataFileNotices.h"

#include "data/Dataset.h"
#include "files/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

class TPlaylistObj {
public:
    enum Kind : int { Audio = 0, Video = 1 };

    // A catalogue that cannot be read is told to `notices` when given.
    explicit TPlaylistObj(DataFileNotices* notices = nullptr);

    // Makes `target` a cursor over the catalogue of `kind` as it stands on disk now. Any other
    // kind, a missing file or a load error with nothing read before leaves `target` as it was.
    void CloneLibrary(int kind, platform::data::Dataset& target);
    // Which reading of the catalogue of `kind` is current, the file looked at first: a clone
    // made at another version shows an older catalogue. 0 for any other kind.
    std::uint64_t LibraryVersion(int kind);

    std::string FAudioFile;
    std::string FVideoFile;

private:
    struct Catalogue {
        platform::data::Dataset data;
        bool tried = false;
        std::optional<platform::files::FileStamp> stamp;  // the file as last looked at; none: missing
        std::uint64_t version = 0;
    };
    Catalogue* CatalogueOf(int kind) noexcept;
    // Reads the catalogue again when its file is not what was looked at last; under mutex_.
    void Refresh(const std::string& file, Catalogue& catalogue);

    DataFileNotices* notices_;
    std::mutex mutex_;  // stations clone from their own threads
    Catalogue FAudio;
    Catalogue FVideo;
};
