#pragma once
// The audio and video catalogues that the file stations play from: each is read once per
// server run, on first use, and every station gets its own cursor over the same rows.

#include "DataFileNotices.h"

#include "data/Dataset.h"

#include <mutex>
#include <string>

class TPlaylistObj {
public:
    enum Kind : int { Audio = 0, Video = 1 };

    // A catalogue that cannot be read is told to `notices` when given.
    explicit TPlaylistObj(DataFileNotices* notices = nullptr);

    // Makes `target` a cursor over the catalogue of `kind`, loading the catalogue when it is
    // first asked for. Any other kind, a missing file or a load error leaves `target` as it
    // was.
    void CloneLibrary(int kind, platform::data::Dataset& target);

    std::string FAudioFile;
    std::string FVideoFile;

private:
    DataFileNotices* notices_;
    std::mutex mutex_;  // stations clone from their own threads
    platform::data::Dataset FAudioData;
    platform::data::Dataset FVideoData;
    bool FAudioTried = false;
    bool FVideoTried = false;
};
