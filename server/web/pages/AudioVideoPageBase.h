#pragma once
// What the audio and the video page share: the play-mode bar, the grid navigation frame, the
// tree of views (the whole library, Now Playing, the user's playlists and the page's own
// category views), the library grid over the session's catalogue and the list grid over the
// page's in-memory list, and playing the choice as the user's personal stream. Each page adds
// its tree items and its layout, and states its differences in a MediaPageVariation.
//
// Grids and the tree post row ids, entry numbers and item indexes only: a playlist path or a
// file path never travels to the browser and back.

#include "DataModule.h"
#include "NaviGridFrame.h"
#include "PageBase.h"

#include "data/Dataset.h"
#include "data/DatasetFilter.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {
class CheckBox;
class DBGrid;
struct DBGridCell;
class Label;
class Region;
class TreeItem;
class TreeView;
class UrlLink;
}
class TUserPlaylists;
class TStationThread;

// How the two pages differ where they behave alike otherwise.
struct MediaPageVariation {
    TPageKind kind;
    const char* serverType;      // the personal stream's type: "Audio" or "Video"
    SessionCatalogue TDataModule1::*catalogue;
    std::string TDataModule1::*playlistList;  // the user's list of playlist files
    void (TDataModule1::*writePopupPage)(const std::string& fileName, const std::string& url);
    const char* popupPrefix;     // the pop-up player page: prefix + user id + ".htm"
    const char* popupWindow;     // the browser window the pop-up player opens in
    // The theme's keys for this page.
    int UColorTheme::*gridRows;
    int UColorTheme::*playlistWidth;
    int UColorTheme::*popupWidth;
    int UColorTheme::*popupHeight;
    const char* urlCaption;      // the caption before the stream address
    const char* repeatCaption;   // the play-mode boxes' captions, blanks included
    const char* shuffleCaption;
    const char* playModeBarName; // the region holding the check boxes and the addresses
    const char* leftRegionName;  // the region holding the tree
    // The grids stand in a bordered region of their own inside RegionClient (audio), or in
    // RegionClient itself (video).
    bool gridsInOwnRegion;
    // A list of category values starts with an empty row that offers no link (audio).
    bool categoryPlaceholder;
    // After a library stream is started, what the page remembers as its filter: the
    // catalogue's filter at that moment (audio) or the filter the stream was started with
    // (video; they differ while Now Playing is selected).
    bool libraryFilterFromCatalogue;
};

// The text the list grid shows for a category value: what follows its last "\" or ":" ("AC/DC"
// stays whole, "Live: Paris" shows " Paris"). Playlist entries, which are paths, show their
// file-name part, "/" counted as well.
std::string CategoryShownText(const std::string& value);

// The lines of a text file in the program folder (CR LF, LF or CR), empty lines kept; a
// missing file throws std::runtime_error.
std::vector<std::string> ReadListLines(const std::string& file);

class AudioVideoPageBase : public HalvikPage, public NaviGridListPage {
public:
    ~AudioVideoPageBase() override;

    const MediaPageVariation& Variation() const noexcept { return FVariation; }

    // The play-mode bar.
    platform::web::Region& PlayModeBar;
    platform::web::CheckBox& ckRepeat;
    platform::web::CheckBox& ckRepeatAll;
    platform::web::CheckBox& ckShuffle;
    platform::web::UrlLink& urlMediaPlayer;
    platform::web::Label& IWLabel1;
    platform::web::UrlLink& IWURL1;
    TframeNaviGrid& frameNaviGrid;
    platform::web::Region& LeftRegion;
    platform::web::TreeView& IWTreeView1;
    platform::web::Region& RegionClient;
    platform::web::Region& GridRegion;  // RegionClient, or the bordered region inside it
    platform::web::DBGrid& IWDBGrid1;   // the library grid
    platform::web::DBGrid& iwDBGList;   // the list grid
    // The list grid's rows: FID (the entry's number from 1), Title, Filename.
    platform::data::Dataset cdsPlaylist;

    // What the list grid shows: category values or playlist entry paths.
    std::vector<std::string> FEntries;
    std::unique_ptr<TUserPlaylists> FPlaylists;
    platform::web::TreeItem* FSelectedNode = nullptr;
    std::string FPlaylistFile;
    int FPlaylistIndex = 0;
    bool FPlaying = false;

    // Set by the page as it builds its tree.
    platform::web::TreeItem* AllNode = nullptr;  // the whole library, the first item
    platform::web::TreeItem* NowPlayingNode = nullptr;
    platform::web::TreeItem* PlayListNode = nullptr;

    // Shows the library grid or the list grid, the list refilled from FEntries (with the
    // blank first row when `placeholder` and the page has one).
    void ShowList(bool libraryVisible, bool placeholder);
    void ShowLibraryList() override { ShowList(true, false); }

    // Plays the library grid's current row, or the list grid's current playlist entry, as
    // the user's personal stream: started the first time, changed afterwards.
    void PlaySelectedClick();
    // Shows what the personal stream plays, its current entry marked.
    void NowPlayingNodeClick();

    void TreeItemClick(platform::web::TreeItem& item);
    void SelectedPlaylistClick(platform::web::TreeItem& item);
    void LibraryGridClick(const std::string& rowId);
    void ListGridClick(const std::string& fid);

    void ckRepeatClick(platform::web::Component& sender);
    void ckRepeatAllClick(platform::web::Component& sender);
    void ckShuffleClick(platform::web::Component& sender);

    // The frame's buttons as this page binds them.
    void SearchClick(platform::web::Component& sender);
    void StopClick(platform::web::Component& sender);
    void FirstClick(platform::web::Component& sender);
    void PriorClick(platform::web::Component& sender);
    void NextClick(platform::web::Component& sender);
    void LastClick(platform::web::Component& sender);
    void PageUpClick(platform::web::Component& sender);
    void PageDownClick(platform::web::Component& sender);

    void PreparePopupPlayer();
    void OnRender() override;

    // Is the list grid the one shown?
    bool ListVisible() const noexcept;

protected:
    AudioVideoPageBase(std::string name, MediaPageVariation variation);

    // Each render keeps the list it showed (the library with its filter and order, a list of
    // category values, a playlist, Now Playing); a post from it acts on that list.
    std::shared_ptr<const platform::web::RenderedMeaning> KeepPageState() override;
    void ReturnToPageState(const platform::web::RenderedMeaning& shown) override;

    // The page's catalogue in the session's data module.
    SessionCatalogue& Catalogue() const;
    // Reads the user's playlist list and shows the stream's address; the page then builds
    // its tree.
    void CreatePlaylistsAndAddress();
    // A list-grid click on a category value (a row shown while a top-level view other than
    // Now Playing and Playlists is selected).
    virtual void CategoryValueClick(const std::string& value) {}

    // A library grid column; a title click sorts by `sortName`, ascending and then, clicked
    // again, descending; a column with a link plays the clicked row.
    void LibraryColumn(const char* title, const char* field, const char* sortName, bool link);
    // The theme's value of `key`.
    int ThemeValue(int UColorTheme::*key) const;
    // A top-level tree item with its picture ("" for none).
    platform::web::TreeItem& AddTopItem(const char* name, const char* caption, const char* picture);
    // Adds the user's playlists under `parent` (the page's "Playlists" item).
    void FillPlaylistTree(platform::web::TreeItem& parent);
    // Shows `lines` in the list grid as category values (no playlist is then shown).
    void ShowCategoryValues(std::vector<std::string> lines);
    // The grids and the tree sized after the regions, both grids at `gridWidth`.
    void ArrangeTreeAndGrids(int gridWidth, int treeWidth, int treeHeight);

private:
    void Move(void (TframeNaviGrid::*libraryMove)(platform::web::Component&),
              void (platform::data::Dataset::*listMove)(), platform::web::Component& sender);
    void PageList(int direction);
    void StepStream(bool forward);
    void SetPlayMode(platform::web::CheckBox& box, bool TUserSettings::*setting,
                     std::atomic<bool> TStationThread::*flag);
    void MarkCurrentRow();
    void ListRenderCell(platform::web::DBGridCell& cell);
    // Under the client list's lock: 0 when played (or nothing to play), else the failure.
    int PlayStream(TDataModule1& data, ClientObject& entry);

    struct ListShown;

    MediaPageVariation FVariation;
    // FEntries as the renders kept them, shared while they stay the same.
    std::shared_ptr<const std::vector<std::string>> FEntriesKept;
    // The playlist the list grid shows, while it shows one: Play from the list grid plays
    // nothing else (a list of category values has no playlist behind it).
    bool FListShowsPlaylist = false;
};
