#pragma once
// The audio page: the audio catalogue by song, artist, album, genre and year, the user's
// audio playlists, and the user's personal stream of type "Audio".

#include "AudioVideoPageBase.h"

class TfrmAudioForm : public AudioVideoPageBase {
public:
    TfrmAudioForm();

    platform::web::TreeItem& IWTreeViewAllAudio;
    platform::web::TreeItem& IWTreeViewArtist;
    platform::web::TreeItem& IWTreeViewAlbum;
    platform::web::TreeItem& IWTreeViewGenre;
    platform::web::TreeItem& IWTreeViewYear;

    // "All Audio": the whole catalogue in the library grid.
    void AllAudioClick();
    // "Artist", "Album", "Genre", "Year": the category list file's values in the list grid.
    void CategoryItemClick(const char* listFile);

protected:
    void ArrangeRegions() override;
    // Shows the catalogue's rows whose field (the selected item's caption) holds `value`.
    void CategoryValueClick(const std::string& value) override;
};
