#include "FormAudio.h"

#include "MenuFrame.h"

#include "web/DBGrid.h"
#include "web/Region.h"
#include "web/TreeView.h"

namespace web = platform::web;

namespace {

const MediaPageVariation kAudio = {
    .kind = TPageKind::Audio,
    .serverType = "Audio",
    .catalogue = &TDataModule1::Audio,
    .playlistList = &TDataModule1::AudioListFile,
    .writePopupPage = &TDataModule1::WriteAudioPopupPage,
    .popupPrefix = TDataModule1::kAudioPopupPrefix,
    .popupWindow = "audiox",
    .gridRows = &UColorTheme::AudioGridRows,
    .playlistWidth = &UColorTheme::AudioPlaylistWidth,
    .popupWidth = &UColorTheme::AudioPopupWidth,
    .popupHeight = &UColorTheme::AudioPopupHeight,
    .urlCaption = "Audio Url:  ",
    .repeatCaption = "Repeat     ",
    .shuffleCaption = "Shuffle     ",
    .playModeBarName = "IWRegion2",
    .leftRegionName = "IWLeftRegion",
    .gridsInOwnRegion = true,
    .categoryPlaceholder = true,
    .libraryFilterFromCatalogue = true,
};

} // namespace

TfrmAudioForm::TfrmAudioForm()
    : AudioVideoPageBase("frmAudioForm", kAudio),
      IWTreeViewAllAudio(AddTopItem("IWTreeViewAllAudio", "All Audio", "/files/1cdallaudio.gif")),
      IWTreeViewArtist(AddTopItem("IWTreeViewArtist", "Artist", "/files/1group.gif")),
      IWTreeViewAlbum(AddTopItem("IWTreeViewAlbum", "Album", "/files/111CD_ALBUMa.GIF")),
      IWTreeViewGenre(AddTopItem("IWTreeViewGenre", "Genre", "/files/111Genrea.GIF")),
      IWTreeViewYear(AddTopItem("IWTreeViewYear", "Year", "/files/TDATE.BMP")) {
    AllNode = &IWTreeViewAllAudio;
    NowPlayingNode = &AddTopItem("NowPlayingNode", "Now Playing", "/files/nowplaying.gif");
    PlayListNode = &AddTopItem("PlayListNode", "Playlists", "");
    IWTreeViewAllAudio.OnClick = [this](web::TreeItem&) { AllAudioClick(); };
    IWTreeViewArtist.OnClick = [this](web::TreeItem&) { CategoryItemClick("AudioArtist.c1t"); };
    IWTreeViewAlbum.OnClick = [this](web::TreeItem&) { CategoryItemClick("AudioAlbum.c1t"); };
    IWTreeViewGenre.OnClick = [this](web::TreeItem&) { CategoryItemClick("AudioGenre.c1t"); };
    IWTreeViewYear.OnClick = [this](web::TreeItem&) { CategoryItemClick("AudioYear.c1t"); };
    NowPlayingNode->OnClick = [this](web::TreeItem&) { NowPlayingNodeClick(); };

    LibraryColumn("Song", "Song", "Song", true);
    LibraryColumn("Artist", "Artist", "Artist", false);
    LibraryColumn("Album", "Album", "Album", false);
    LibraryColumn("Length", "Length", "Length", false);
    LibraryColumn("Genre", "Genre", "Genre", false);
    LibraryColumn("Filename", "Filename", "filename", true);
    LibraryColumn("Year", "Year", "Year", false);
    LibraryColumn("ID#", "Row_ID", "Row_ID", false);

    // The catalogue keeps the selection the session gave it.
    CreatePlaylistsAndAddress();
    FillPlaylistTree(*PlayListNode);
    ArrangeRegions();
}

void TfrmAudioForm::AllAudioClick() {
    FEntries.clear();
    Catalogue().Search("");
    ShowList(true, false);
}

void TfrmAudioForm::CategoryItemClick(const char* listFile) {
    ShowCategoryValues(ReadListLines(SessionData().AppFolder + listFile));
}

void TfrmAudioForm::CategoryValueClick(const std::string& value) {
    Catalogue().FilterBy(FSelectedNode->Caption(), value);
    ShowList(true, true);
}

void TfrmAudioForm::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    const int left = LeftRegion.Width();
    const int top = frameNaviGrid.Top() + frameNaviGrid.Height();
    RegionClient.SetBounds(left, top, width - left,
                           height - frameNaviGrid.Height() - framMenu1.Height() - PlayModeBar.Height());
    GridRegion.SetBounds(0, 0, RegionClient.Width() - 2, RegionClient.Height() - 2);
    PlayModeBar.SetWidth(width);
    frameNaviGrid.SetWidth(width);
    frameNaviGrid.IWFrameRegion.SetWidth(width);
    framMenu1.Arrange(width);
    LeftRegion.SetTop(top);
    LeftRegion.SetHeight(RegionClient.Height());
    ArrangeTreeAndGrids(GridRegion.Width() - 2, LeftRegion.Width() - 2, LeftRegion.Height() - 5);
}
