#include "AudioVideoPageBase.h"

#include "ClientObject.h"
#include "DataModule.h"
#include "DiscHelpers.h"
#include "HtmlColor.h"
#include "ServerController.h"
#include "SessionCatalogue.h"
#include "StationThread.h"
#include "ThemeColors.h"
#include "UserPlaylists.h"
#include "UserSettings.h"

#include "files/PathNames.h"
#include "web/Button.h"
#include "web/DBGrid.h"
#include "web/Image.h"

#include <filesystem>
#include <stdexcept>

// Playing on the user's personal stream: Play, Now Playing, the play-mode boxes and the
// stream's steps with the frame's Prior and Next.

namespace web = platform::web;

namespace {

// A playlist file named by a list line: stored names may use "\" and another letter case.
bool PlaylistFileExists(const std::string& stored) {
    const auto first = stored.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(
        platform::files::ResolveNoCase(platform::files::ToSlashes(stored)), error);
}

} // namespace

void AudioVideoPageBase::PlaySelectedClick() {
    TDataModule1& data = SessionData();
    int result = 0;
    try {
        // Under the client list's lock: two tabs or sessions of the user pressing Play at once
        // start one stream, and the stream is this user's whatever another sign-in does.
        if (!data.WithOwnClient([&](ClientObject& entry) { result = PlayStream(data, entry); }))
            return;
    } catch (const std::exception&) {
        result = E_FAIL;
    }
    if (result != 0) {
        // The page keeps its state; the next Play tries again.
        throw std::runtime_error("The stream could not be played. Try again in a moment.");
    }
    if (data.Settings)
        frameNaviGrid.imgfPlay.SetPictureFile(data.Settings->FColorTheme.PlayingImage);
    FPlaying = true;
    FPlaylists->FStreamStarted = true;
}

int AudioVideoPageBase::PlayStream(TDataModule1& data, ClientObject& entry) {
    SessionCatalogue& catalogue = Catalogue();
    std::optional<platform::data::Filter> filter;
    std::string index;
    if (FSelectedNode != NowPlayingNode) {
        filter = catalogue.GetFilter();
        index = catalogue.GetIndex();
        data.NowPlayingFilter = filter;
        data.NowPlayingIndex = index;
    } else {
        filter = data.NowPlayingFilter;
        index = data.NowPlayingIndex;
    }
    const std::string type = FVariation.serverType;
    if (ListVisible()) {
        // Only the playlist the list shows is played: after a list of category values the
        // playlist chosen before is no longer on screen.
        if (!FListShowsPlaylist || !PlaylistFileExists(FPlaylistFile) || cdsPlaylist.IsEmpty())
            return 0;
        const std::string startFile = cdsPlaylist.FieldByName("Filename").AsString();
        const std::string startIndex = std::to_string(std::stoi(cdsPlaylist.FieldByName("FID").AsString()) - 1);
        const int result = entry.FStationThread
                               ? entry.ChangePersonalStream(type, startFile, FPlaylistFile, startIndex)
                               : entry.StartPersonalStream(data.Controller().Shared().Runtime(), type,
                                                           startFile, FPlaylistFile, startIndex, *data.Settings);
        if (result != 0)
            return result;
        FPlaylists->FSelectedIndex = FPlaylistIndex;
        FPlaylists->FNowPlayingKind = 0;
        return 0;
    }
    platform::data::Dataset& rows = catalogue.Rows();
    if (!rows.Active() || rows.IsEmpty())
        return 0;
    const std::string startFile = rows.FieldByName("FullPath").AsString();
    const std::string startRow = rows.FieldByName("Row_ID").AsString();
    if (entry.FStationThread) {
        if (const int result = entry.ChangeLibraryStream(type, startFile, filter, index, startRow); result != 0)
            return result;
        FPlaylists->FLibraryFilter = filter;
    } else {
        if (const int result = entry.StartLibraryStream(data.Controller().Shared().Runtime(), type, startFile,
                                                        filter, index, startRow, *data.Settings);
            result != 0)
            return result;
        FPlaylists->FLibraryFilter = FVariation.libraryFilterFromCatalogue ? catalogue.GetFilter() : filter;
    }
    FPlaylists->FNowPlayingKind = 1;
    FPlaylists->FLibraryIndexFields = index;
    return 0;
}

void AudioVideoPageBase::NowPlayingNodeClick() {
    TDataModule1& data = SessionData();
    if (!FPlaylists->FStreamStarted)
        return;
    try {
        const std::shared_ptr<TStationThread> thread = data.OwnStream();
        if (!thread)
            return;
        const std::optional<std::int32_t> playing = thread->NowPlayingRow();
        if (!playing)
            return;
        const std::int32_t current = *playing;
        if (FPlaylists->FNowPlayingKind == 0) {
            FPlaylistIndex = FPlaylists->FSelectedIndex;
            FPlaylistFile = FPlaylists->GetSelectedPath();
            if (!PlaylistFileExists(FPlaylistFile))
                return;
            LoadPlaylistFile(FPlaylistFile, FEntries);
            FListShowsPlaylist = true;
            ShowList(false, false);
            cdsPlaylist.Locate("FID", std::to_string(current + 1));
        } else {
            ShowList(true, false);
            SessionCatalogue& catalogue = Catalogue();
            // Every render of Now Playing comes here: a sort already in force is not redone.
            if (catalogue.GetIndex() != FPlaylists->FLibraryIndexFields)
                catalogue.SetIndex(FPlaylists->FLibraryIndexFields);
            catalogue.SetFilter(FPlaylists->FLibraryFilter);
            catalogue.Locate(std::to_string(current));
        }
        MarkCurrentRow();
    } catch (const std::exception&) {
        // Now Playing shows what it could.
    }
}

void AudioVideoPageBase::MarkCurrentRow() {
    const auto& settings = SessionData().Settings;
    if (!settings)
        return;
    std::string_view colour = settings->FColorTheme.PlaySelectionColor;
    if (colour.empty())
        return;
    // Theme files write the colour as HTML does, with or without its "#".
    if (colour.front() == '#')
        colour.remove_prefix(1);
    const std::string css = CssColor(HtmlColorToColor(colour));
    IWDBGrid1.SetCurrentRowColor(css);
    iwDBGList.SetCurrentRowColor(css);
}

void AudioVideoPageBase::SetPlayMode(web::CheckBox& box, bool TUserSettings::*setting,
                                     std::atomic<bool> TStationThread::*flag) {
    TDataModule1& data = SessionData();
    if (!data.Settings)
        return;
    const bool on = box.Checked();
    (*data.Settings).*setting = on;
    data.Settings->SavePreferences();
    try {
        if (const auto stream = data.OwnStream())
            ((*stream).*flag) = on;
    } catch (const std::exception&) {
    }
}

void AudioVideoPageBase::ckRepeatClick(web::Component&) {
    SetPlayMode(ckRepeat, &TUserSettings::FRepeat, &TStationThread::FRepeat);
}

void AudioVideoPageBase::ckRepeatAllClick(web::Component&) {
    SetPlayMode(ckRepeatAll, &TUserSettings::RepeatAll, &TStationThread::FRepeatAll);
}

void AudioVideoPageBase::ckShuffleClick(web::Component&) {
    SetPlayMode(ckShuffle, &TUserSettings::Shuffle, &TStationThread::FShuffle);
}

void AudioVideoPageBase::StepStream(bool forward) {
    try {
        if (const auto stream = SessionData().OwnStream())
            (forward ? stream->FNextRequest : stream->FPriorRequest) = true;
    } catch (const std::exception&) {
    }
}

