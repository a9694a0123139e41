/*
 * Builds the controls the audio and video pages share, wires their clicks to this class, and feeds
 * the two grids: the library grid reads the session's catalogue, and the list grid reads
 * `cdsPlaylist`, which `ShowList` rebuilds from `FEntries`. Tree clicks and grid clicks decide
 * what `FEntries` holds and which grid shows. `KeepPageState` snapshots that choice for each
 * render and `ReturnToPageState` restores it before a post from that render is handled. `OnRender`
 * applies the theme's layout once while `FLayoutPending` is set. On every render it then syncs the
 * play-mode boxes and makes Now Playing follow the stream.
 */
#include "AudioVideoPageBase.h"

#include "DataModule.h"
#include "DiscHelpers.h"
#include "MenuFrame.h"
#include "ServerController.h"
#include "SessionCatalogue.h"
#include "ThemeColors.h"
#include "UserPlaylists.h"
#include "UserSettings.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "text/Encoding.h"
#include "web/Button.h"
#include "web/DBGrid.h"
#include "web/Image.h"
#include "web/Label.h"
#include "web/Region.h"
#include "web/TreeView.h"
#include "web/UrlLink.h"

#include <filesystem>
#include <stdexcept>

namespace web = platform::web;
using platform::data::FieldDef;

namespace {

// The bands stack down the page: the menu frame, then the 31-pixel play-mode bar, then the
// 46-pixel navigation frame, so the client area starts 77 pixels below the menu's height.
constexpr int kBarTop = TframMenu::kHeight;
constexpr int kBarHeight = 31;
constexpr int kNaviTop = kBarTop + kBarHeight;
constexpr int kNaviHeight = 46;
constexpr int kClientTop = kNaviTop + kNaviHeight;
// The Filename of the blank first row that audio category lists start with; its FID and Title stay
// empty.
constexpr const char* kPlaceholder = "_Blank_";

// The text after the last of `separators`, or all of it.
std::string After(const std::string& text, const char* separators) {
    // Any one of the separator characters counts, and the last one found wins:
    // After("C:\\Music\\a.mp3", "\\/:") gives "a.mp3". Text with no separator comes back whole,
    // and a trailing separator gives "".
    const auto at = text.find_last_of(separators);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Every play-mode box shares the top (6), width (80) and height (21); only `left` differs: 7, 87
// and 187 in the constructor.
web::CheckBox& PlayModeBox(web::Region& bar, const char* name, const char* caption, int left) {
    auto& box = bar.Add<web::CheckBox>(name);
    box.SetCaption(caption);
    box.SetBounds(left, 6, 80, 21);
    box.SetCssClass("CheckboxFont");
    return box;
}

// The row limit of 30 holds only until the first layout in `OnRender`, which sets the theme's row
// count.
web::DBGrid& DataGrid(web::Region& parent, const char* name) {
    auto& grid = parent.Add<web::DBGrid>(name);
    grid.SetRowLimit(30);
    grid.SetCellPadding(2);
    grid.SetShowIndicator(true);
    grid.SetShowTitles(true);
    grid.SetFromStart(false);
    grid.SetCssClass("DataGridFont");
    grid.SetTitleCssClass("DataGridTitleFont");
    return grid;
}

// The list grid's rows: FID (the entry's number from 1), Title, Filename.
std::vector<FieldDef> ListColumns() {
    // `ShowList`, `ListGridClick` and `PlayStream` reach these columns by name, so renaming one
    // means changing them all.
    return {FieldDef::String("FID", 10), FieldDef::String("Title", 300), FieldDef::String("Filename", 1300)};
}

// With `ownRegion` false the grids sit directly in the client region and no bordered region is
// made.
web::Region& GridParent(web::Region& client, bool ownRegion) {
    if (!ownRegion)
        return client;
    auto& region = client.Add<web::Region>("IWRegion1");
    region.SetBorderWidth(2);
    region.SetTag(11);  // the ridge border keeps its width when the theme colours the page
    return region;
}

} // namespace

std::string CategoryShownText(const std::string& value) {
    // "/" is left out of the separators, so "AC/DC" is shown whole.
    return After(value, "\\:");
}

std::vector<std::string> ReadListLines(const std::string& file) {
    // Finds the file whatever its letter case; the error_code overload of is_regular_file does not
    // throw, so a missing path and a directory both end in the runtime_error below.
    const auto path = platform::files::ResolveNoCase(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("Cannot open file \"" + file + "\". No such file or directory");
    return SplitListLines(platform::text::DecodeText(platform::files::ReadFileBytes(path)));
}

// Reference members bind in declaration order, so each region is added before the controls placed
// in it. `FVariation` is declared after them all, so the initialisers read the `variation`
// parameter and never `FVariation`.
AudioVideoPageBase::AudioVideoPageBase(std::string name, MediaPageVariation variation)
    : HalvikPage(std::move(name), variation.kind),
      PlayModeBar(RegionMain.Add<web::Region>(variation.playModeBarName)),
      ckRepeat(PlayModeBox(PlayModeBar, "ckRepeat", variation.repeatCaption, 7)),
      ckRepeatAll(PlayModeBox(PlayModeBar, "ckRepeatAll", "Repeat All", 87)),
      ckShuffle(PlayModeBox(PlayModeBar, "ckShuffle", variation.shuffleCaption, 187)),
      urlMediaPlayer(PlayModeBar.Add<web::UrlLink>("urlMediaPlayer")),
      IWLabel1(PlayModeBar.Add<web::Label>("IWLabel1")),
      IWURL1(PlayModeBar.Add<web::UrlLink>("IWURL1")),
      frameNaviGrid(RegionMain.Add<TframeNaviGrid>("frameNaviGrid")),
      LeftRegion(RegionMain.Add<web::Region>(variation.leftRegionName)),
      IWTreeView1(LeftRegion.Add<web::TreeView>("IWTreeView1")),
      RegionClient(RegionMain.Add<web::Region>("RegionClient")),
      GridRegion(GridParent(RegionClient, variation.gridsInOwnRegion)),
      IWDBGrid1(DataGrid(GridRegion, "IWDBGrid1")),
      iwDBGList(DataGrid(GridRegion, "iwDBGList")),
      FVariation(variation) {
    PlayModeBar.SetBounds(0, kBarTop, ThemeWidth(), kBarHeight);
    ckRepeat.OnClick = web::ClickOn(this, &AudioVideoPageBase::ckRepeatClick);
    ckRepeatAll.OnClick = web::ClickOn(this, &AudioVideoPageBase::ckRepeatAllClick);
    ckShuffle.OnClick = web::ClickOn(this, &AudioVideoPageBase::ckShuffleClick);
    urlMediaPlayer.SetCaption("Popup Player");
    urlMediaPlayer.SetBounds(299, 6, 90, 21);
    urlMediaPlayer.SetCssClass("LabelFont");
    web::TargetWindow& window = urlMediaPlayer.Target();
    window.name = variation.popupWindow;
    window.addressBar = false;
    window.menuBar = false;
    window.toolBar = false;
    window.resizable = true;
    window.scrollBars = true;
    IWLabel1.SetCaption(variation.urlCaption);
    IWLabel1.SetBounds(395, 6, 78, 21);
    IWLabel1.SetCssClass("LabelFont");
    IWURL1.SetBounds(474, 6, 300, 21);
    IWURL1.SetCssClass("LabelFont");

    frameNaviGrid.SetBounds(0, kNaviTop, ThemeWidth(), kNaviHeight);
    frameNaviGrid.imgfSearch.OnClick = web::ClickOn(this, &AudioVideoPageBase::SearchClick);
    // A lambda because `PlaySelectedClick` takes no sender.
    frameNaviGrid.imgfPlay.OnClick = [this](web::Component&) { PlaySelectedClick(); };
    frameNaviGrid.imgfStop.OnClick = web::ClickOn(this, &AudioVideoPageBase::StopClick);
    frameNaviGrid.imgfFirst.OnClick = web::ClickOn(this, &AudioVideoPageBase::FirstClick);
    frameNaviGrid.imgfPrior.OnClick = web::ClickOn(this, &AudioVideoPageBase::PriorClick);
    frameNaviGrid.imgfNext.OnClick = web::ClickOn(this, &AudioVideoPageBase::NextClick);
    frameNaviGrid.imgfLast.OnClick = web::ClickOn(this, &AudioVideoPageBase::LastClick);
    frameNaviGrid.imgfPageUp.OnClick = web::ClickOn(this, &AudioVideoPageBase::PageUpClick);
    frameNaviGrid.imgfPageDown.OnClick = web::ClickOn(this, &AudioVideoPageBase::PageDownClick);

    LeftRegion.SetBounds(0, kClientTop, 209, 400);
    LeftRegion.SetBorderWidth(1);
    IWTreeView1.SetBounds(1, 1, 167, 348);
    IWTreeView1.SetCssClass("TreeViewFont");
    IWTreeView1.OnTreeItemClick = [this](web::TreeItem& item) { TreeItemClick(item); };
    RegionClient.SetBounds(209, kClientTop, 600, 400);

    // The list grid stays hidden until `ShowList` chooses it.
    IWDBGrid1.SetDataset(&Catalogue().Rows());
    iwDBGList.SetVisible(false);
    iwDBGList.SetDataset(&cdsPlaylist);
    // The Title column links by FID, so a click posts only the entry number, which `ListGridClick`
    // locates.
    iwDBGList.AddColumn("#", "FID").width = "15px";
    auto& title = iwDBGList.AddColumn("Title", "Title");
    title.linkField = "FID";
    title.OnClick = [this](const std::string& fid) { ListGridClick(fid); };
    iwDBGList.OnRenderCell = [this](web::DBGridCell& cell) { ListRenderCell(cell); };
    // Gives `cdsPlaylist` its columns before any list exists; `ShowList` later replaces the whole
    // table.
    cdsPlaylist.CreateDataSet(ListColumns());
}

AudioVideoPageBase::~AudioVideoPageBase() = default;

SessionCatalogue& AudioVideoPageBase::Catalogue() const {
    // The member pointer picks the audio or the video catalogue out of the session's data module.
    return SessionData().*FVariation.catalogue;
}

int AudioVideoPageBase::ThemeValue(int UColorTheme::*key) const {
    const auto& settings = SessionData().Settings;
    // Gives 0 for every key while the session has no settings.
    return settings ? settings->FColorTheme.*key : 0;
}

bool AudioVideoPageBase::ListVisible() const noexcept {
    return iwDBGList.Visible();
}

void AudioVideoPageBase::LibraryColumn(const char* title, const char* field, const char* sortName,
                                       bool link) {
    auto& column = IWDBGrid1.AddColumn(title, field);
    // The title is copied, so the lambda owns its text beyond the call.
    const std::string sort = sortName;
    column.OnTitleClick = [this, sort](web::DBGridColumn&) { Catalogue().SortByTitle(sort); };
    if (link) {
        column.linkField = "Row_ID";
        column.OnClick = [this](const std::string& rowId) { LibraryGridClick(rowId); };
    }
}

void AudioVideoPageBase::CreatePlaylistsAndAddress() {
    TDataModule1& data = SessionData();
    // The old list is dropped before the user's playlist list is read afresh through the
    // variation's member pointer.
    FEntries.clear();
    FPlaylists = std::make_unique<TUserPlaylists>(data.*FVariation.playlistList);
    // The address gets a trailing "/"; `PreparePopupPlayer` later passes this same URL to the
    // pop-up page.
    const std::string address = data.GetStreamBase(data.UserPort, ClientAddress()) + "/";
    IWURL1.SetUrl(address);
    IWURL1.SetCaption(address);
    frameNaviGrid.ApplyThemeImages();
    SelectPageTemplate(*this, FVariation.kind);
}

web::TreeItem& AudioVideoPageBase::AddTopItem(const char* name, const char* caption, const char* picture) {
    web::TreeItem& item = IWTreeView1.Add(name, caption);
    item.SetPictureUrl(picture);
    item.SetCssClass("TreeViewItemFont");
    return item;
}

void AudioVideoPageBase::FillPlaylistTree(web::TreeItem& parent) {
    // Every line makes an item, an empty one too (whose click then does nothing); the item's
    // tag is the line, so a click names the playlist by its place in the server's own list.
    for (std::size_t i = 0; i < FPlaylists->FItems.size(); ++i) {
        const auto& line = FPlaylists->FItems[i];
        web::TreeItem& item = parent.Add("Playlist" + std::to_string(i), line.Name);
        // `SelectedPlaylistClick` reads this index back and checks it against the list's size.
        item.SetTag(static_cast<int>(i));
        item.SetHint(line.Object.FFileName);
        item.SetCssClass("TreeViewItemFont");
        item.OnClick = [this](web::TreeItem& clicked) { SelectedPlaylistClick(clicked); };
    }
}

// What one render of the page showed: the view picked in the tree and the list behind the
// grid shown. The list grid's rows are kept as a cursor over that render's own table, so its
// row links stay good however the list is rebuilt for another tab.
struct AudioVideoPageBase::ListShown : web::RenderedMeaning {
    // Points into the tree, which lives as long as the page.
    web::TreeItem* selectedNode = nullptr;
    bool libraryVisible = true;
    bool listShowsPlaylist = false;
    std::string playlistFile;
    int playlistIndex = 0;
    std::shared_ptr<const std::vector<std::string>> entries;
    platform::data::Dataset list;
    std::optional<platform::data::Filter> filter;
    std::string index;
    // Compared with the catalogue's current version on return, so the filter is set again only if
    // it changed.
    std::uint64_t filterVersion = 0;
};

std::shared_ptr<const web::RenderedMeaning> AudioVideoPageBase::KeepPageState() {
    auto shown = std::make_shared<ListShown>();
    shown->selectedNode = FSelectedNode;
    shown->libraryVisible = IWDBGrid1.Visible();
    shown->listShowsPlaylist = FListShowsPlaylist;
    shown->playlistFile = FPlaylistFile;
    shown->playlistIndex = FPlaylistIndex;
    // One shared copy serves every render while `FEntries` stays the same; a new copy is made only
    // after it changes.
    if (!FEntriesKept || *FEntriesKept != FEntries)
        FEntriesKept = std::make_shared<const std::vector<std::string>>(FEntries);
    shown->entries = FEntriesKept;
    // A clone, so a later `ShowList` replacing `cdsPlaylist` leaves this render's table and its
    // row links as they were.
    shown->list = cdsPlaylist.Clone();
    SessionCatalogue& catalogue = Catalogue();
    shown->filter = catalogue.GetFilter();
    shown->index = catalogue.GetIndex();
    shown->filterVersion = catalogue.FilterVersion();
    return shown;
}

void AudioVideoPageBase::ReturnToPageState(const web::RenderedMeaning& meaning) {
    const auto* shown = dynamic_cast<const ListShown*>(&meaning);
    // Snapshots of any other type are ignored and the page keeps its present state.
    if (shown == nullptr)
        return;
    FSelectedNode = shown->selectedNode;
    FListShowsPlaylist = shown->listShowsPlaylist;
    FPlaylistFile = shown->playlistFile;
    FPlaylistIndex = shown->playlistIndex;
    if (shown->entries && *shown->entries != FEntries)
        FEntries = *shown->entries;
    IWDBGrid1.SetVisible(shown->libraryVisible);
    iwDBGList.SetVisible(!shown->libraryVisible);
    // A snapshot whose table was never created leaves the current table in place.
    if (shown->list.Active())
        cdsPlaylist = shown->list.Clone();
    SessionCatalogue& catalogue = Catalogue();
    // Index and filter are reapplied only when they differ, so returning to an unchanged render
    // does not re-sort or refilter the catalogue.
    if (catalogue.GetIndex() != shown->index)
        catalogue.SetIndex(shown->index);
    if (catalogue.FilterVersion() != shown->filterVersion)
        catalogue.SetFilter(shown->filter);
}

void AudioVideoPageBase::ShowList(bool libraryVisible, bool placeholder) {
    // Clears the Now Playing mark; `MarkCurrentRow` sets it again when Now Playing is shown.
    IWDBGrid1.SetCurrentRowColor("");
    iwDBGList.SetCurrentRowColor("");
    IWDBGrid1.SetVisible(libraryVisible);
    iwDBGList.SetVisible(!libraryVisible);
    // A table of its own for every list, so the renders that showed an earlier one keep it.
    platform::data::Dataset list;
    list.CreateDataSet(ListColumns());
    cdsPlaylist = std::move(list);
    const auto append = [this](const std::string& fid, const std::string& title, const std::string& file) {
        cdsPlaylist.Append();
        cdsPlaylist.FieldByName("FID").SetString(fid);
        cdsPlaylist.FieldByName("Title").SetString(title);
        cdsPlaylist.FieldByName("Filename").SetString(file);
        cdsPlaylist.Post();
    };
    // Only category lists on a page whose variation asks for it get the blank row.
    if (placeholder && FVariation.categoryPlaceholder)
        append("", "", kPlaceholder);
    // FID is the line's place in `FEntries` plus one, and skipped empty lines leave gaps: {"a",
    // "", "b"} gives FIDs 1 and 3. `PlayStream` subtracts one, so the start index matches the
    // line's position.
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        const std::string& line = FEntries[i];
        if (line.empty())
            continue;
        // Playlist entries are paths and show their file name; category values are shown
        // after their last "\" or ":" only, so a "/" in "AC/DC" stays.
        const std::string title =
            FListShowsPlaylist ? After(line, "\\/:") : CategoryShownText(line);
        append(std::to_string(i + 1), title, line);
    }
    // The cursor starts on the first row.
    cdsPlaylist.First();
}

void AudioVideoPageBase::ShowCategoryValues(std::vector<std::string> lines) {
    FEntries = std::move(lines);
    FListShowsPlaylist = false;
    ShowList(false, true);
}

void AudioVideoPageBase::TreeItemClick(web::TreeItem& item) {
    FSelectedNode = &item;
}

void AudioVideoPageBase::SelectedPlaylistClick(web::TreeItem& item) {
    // A negative tag turns into a huge size_t, fails the bounds check and yields an empty file
    // name.
    const auto index = static_cast<std::size_t>(item.Tag());
    FPlaylistFile = index < FPlaylists->FItems.size() ? FPlaylists->FItems[index].Object.FFileName
                                                      : std::string();
    FPlaylistIndex = item.Tag();
    // A blank or whitespace-only name leaves the shown list untouched, although the file and index
    // above are already updated.
    if (FPlaylistFile.find_first_not_of(" \t") == std::string::npos)
        return;
    std::vector<std::string> entries;
    LoadPlaylistFile(FPlaylistFile, entries);
    FEntries = std::move(entries);
    FListShowsPlaylist = true;
    ShowList(false, false);
}

void AudioVideoPageBase::LibraryGridClick(const std::string& rowId) {
    // A row no longer in the catalogue's selection is not played in place of another.
    if (!Catalogue().Locate(rowId))
        return;
    PlaySelectedClick();
}

void AudioVideoPageBase::ListGridClick(const std::string& fid) {
    // Entries are numbered in order, so the number finds the row itself.
    if (!cdsPlaylist.Locate("FID", fid) || FSelectedNode == nullptr)
        return;
    // Now Playing, or any child item such as a playlist, plays the row. The Playlists item itself
    // does nothing. Other top-level items pass the row's full value, kept in Filename, to
    // `CategoryValueClick`.
    if (FSelectedNode == NowPlayingNode || FSelectedNode->Parent() != nullptr) {
        PlaySelectedClick();
    } else if (FSelectedNode != PlayListNode && !FListShowsPlaylist) {
        CategoryValueClick(cdsPlaylist.FieldByName("Filename").AsString());
    }
}

void AudioVideoPageBase::ListRenderCell(web::DBGridCell& cell) {
    // Links with an empty text are never drawn, so an empty value shows as an empty cell.
    if (cell.row == 0 && cell.column == 1)
        cell.width = "96%";
}

void AudioVideoPageBase::SearchClick(web::Component& sender) {
    frameNaviGrid.IWbFindClick(sender);
    // After a search the selection counts as the whole library.
    FSelectedNode = AllNode;
}

void AudioVideoPageBase::StopClick(web::Component& sender) {
    frameNaviGrid.bbStopClick(sender);
    const auto& settings = SessionData().Settings;
    // Brings back the idle Play picture that `PlaySelectedClick` replaced.
    if (settings)
        frameNaviGrid.imgfPlay.SetPictureFile(settings->FColorTheme.PlayImage);
    FPlaying = false;
}

void AudioVideoPageBase::Move(void (TframeNaviGrid::*libraryMove)(web::Component&),
                              void (platform::data::Dataset::*listMove)(), web::Component& sender) {
    // Moving the list sets GridNavigated, so the next `OnRender` does not jump Now Playing back to
    // the stream's entry; otherwise the frame moves the library.
    if (ListVisible()) {
        SessionData().GridNavigated = true;
        (cdsPlaylist.*listMove)();
    } else {
        (frameNaviGrid.*libraryMove)(sender);
    }
}

void AudioVideoPageBase::FirstClick(web::Component& sender) {
    Move(&TframeNaviGrid::IWbFirstClick, &platform::data::Dataset::First, sender);
}

void AudioVideoPageBase::PriorClick(web::Component& sender) {
    Move(&TframeNaviGrid::IWbPriorClick, &platform::data::Dataset::Prior, sender);
    // The stream steps back too, whichever grid moved.
    StepStream(false);
}

void AudioVideoPageBase::NextClick(web::Component& sender) {
    Move(&TframeNaviGrid::IWbNextClick, &platform::data::Dataset::Next, sender);
    StepStream(true);
}

void AudioVideoPageBase::LastClick(web::Component& sender) {
    Move(&TframeNaviGrid::IWbLastClick, &platform::data::Dataset::Last, sender);
}

void AudioVideoPageBase::PageList(int direction) {
    TDataModule1& data = SessionData();
    data.GridNavigated = true;
    // Moves a page of the row count `OnRender` last stored: with 20 rows, Page Down is
    // `MoveBy(20)`. Without settings it moves 0.
    cdsPlaylist.MoveBy(direction * (data.Settings ? data.Settings->GridRows : 0));
}

void AudioVideoPageBase::PageUpClick(web::Component& sender) {
    if (ListVisible())
        PageList(-1);
    else
        frameNaviGrid.IWButton3Click(sender);
}

void AudioVideoPageBase::PageDownClick(web::Component& sender) {
    if (ListVisible())
        PageList(1);
    else
        frameNaviGrid.IWBPgDnClick(sender);
}

void AudioVideoPageBase::PreparePopupPlayer() {
    TDataModule1& data = SessionData();
    const std::string name = data.PersonalPopupName(FVariation.popupPrefix);
    // The link is set before the page is written, so a failed write still leaves a working link.
    urlMediaPlayer.SetUrl(TDataModule1::FilesBase() + name);
    try {
        (data.*FVariation.writePopupPage)(name, IWURL1.Url());
    } catch (const std::exception&) {
        // The link stays; the pop-up page is written again at the next layout.
    }
}

void AudioVideoPageBase::OnRender() {
    TDataModule1& data = SessionData();
    // Without settings there is nothing to apply, and GridNavigated is not cleared.
    if (!data.Settings)
        return;
    TUserSettings& settings = *data.Settings;
    const int gridRows = ThemeValue(FVariation.gridRows);
    // The layout runs once and waits until `FLayoutPending` is set again; widths are set before
    // `ArrangeRegions` sizes from them.
    if (FLayoutPending) {
        frameNaviGrid.ApplyThemeImages();
        SelectPageTemplate(*this, FVariation.kind);
        data.ApplyThemeColors();
        IWDBGrid1.SetRowLimit(gridRows);
        iwDBGList.SetRowLimit(gridRows);
        LeftRegion.SetWidth(ThemeValue(FVariation.playlistWidth));
        FLayoutPending = false;
        ArrangeRegions();
        PreparePopupPlayer();
        urlMediaPlayer.Target().width = ThemeValue(FVariation.popupWidth);
        urlMediaPlayer.Target().height = ThemeValue(FVariation.popupHeight);
        // `ApplyThemeImages` reset the Play picture, so a running stream gets its Playing picture
        // back.
        if (FPlaying)
            frameNaviGrid.imgfPlay.SetPictureFile(settings.FColorTheme.PlayingImage);
    }
    // The boxes show the saved settings on every render, whatever the browser last sent.
    ckRepeat.SetChecked(settings.FRepeat);
    ckRepeatAll.SetChecked(settings.RepeatAll);
    ckShuffle.SetChecked(settings.Shuffle);
    // Stored for `PageList`.
    settings.GridRows = gridRows;
    if (FSelectedNode != nullptr && FSelectedNode == NowPlayingNode) {
        IWDBGrid1.SetCurrentRowColor("");
        iwDBGList.SetCurrentRowColor("");
        // Follows the stream to its current entry, unless the user has just moved the grid.
        if (!data.GridNavigated)
            NowPlayingNodeClick();
    }
    // Cleared on every render, so a grid move holds off only the one following render.
    data.GridNavigated = false;
}

void AudioVideoPageBase::ArrangeTreeAndGrids(int gridWidth, int treeWidth, int treeHeight) {
    IWDBGrid1.SetWidth(gridWidth);
    iwDBGList.SetWidth(gridWidth);
    IWTreeView1.SetWidth(treeWidth);
    IWTreeView1.SetHeight(treeHeight);
}
