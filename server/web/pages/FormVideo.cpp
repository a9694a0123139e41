#include "FormVideo.h"

#include "MenuFrame.h"

#include "files/PathNames.h"
#include "web/DBGrid.h"
#include "web/Region.h"
#include "web/TreeView.h"

#include <filesystem>

namespace web = platform::web;

namespace {

const MediaPageVariation kVideo = {
    .kind = TPageKind::Video,
    .serverType = "Video",
    .catalogue = &TDataModule1::Video,
    .playlistList = &TDataModule1::VideoListFile,
    .writePopupPage = &TDataModule1::WriteVideoPopupPage,
    .popupPrefix = TDataModule1::kVideoPopupPrefix,
    .popupWindow = "Videox",
    .gridRows = &UColorTheme::VideoGridRows,
    .playlistWidth = &UColorTheme::VideoPlaylistWidth,
    .popupWidth = &UColorTheme::VideoPopupWidth,
    .popupHeight = &UColorTheme::VideoPopupHeight,
    .urlCaption = "Video Url: ",
    .repeatCaption = "Repeat",
    .shuffleCaption = "Shuffle",
    .playModeBarName = "IWRegion1",
    .leftRegionName = "RegionLeft",
    .gridsInOwnRegion = false,
    .categoryPlaceholder = false,
    .libraryFilterFromCatalogue = false,
};

} // namespace

TVideoForm::TVideoForm()
    : AudioVideoPageBase("VideoForm", kVideo),
      IWTreeView1VideoItem0(AddTopItem("IWTreeView1VideoItem0", "All Video", "/files/MOVIE3.BMP")),
      NowPlayingItem(AddTopItem("NowPlayingNode", "Now Playing", "/files/nowplaying.gif")),
      CategoryNode(AddTopItem("CategoryNode", "Category", "")) {
    AllNode = &IWTreeView1VideoItem0;
    NowPlayingNode = &NowPlayingItem;
    PlayListNode = &AddTopItem("PlayListNode", "Playlists", "");
    IWTreeView1VideoItem0.OnClick = [this](web::TreeItem&) { VideoItem0Click(); };
    NowPlayingNode->OnClick = [this](web::TreeItem&) { NowPlayingNodeClick(); };

    LibraryColumn("Video", "FileName", "FileName", true);
    LibraryColumn("Category", "Category", "Category", false);
    LibraryColumn("Length", "Length", "Length", false);
    LibraryColumn("ID#", "Row_ID", "Row_ID", false);

    CreatePlaylistsAndAddress();
    FillPlaylistTree(*PlayListNode);
    FillCategoryTree();
    // Unlike the audio page, this page opens on the whole catalogue.
    Catalogue().Search("");
    ArrangeRegions();
}

void TVideoForm::FillCategoryTree() {
    const std::string file = SessionData().AppFolder + "vidcat.c1t";
    if (!platform::files::ExistsNoCase(file))
        return;
    const std::vector<std::string> lines = ReadListLines(file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        web::TreeItem& item = CategoryNode.Add("Category" + std::to_string(i), lines[i]);
        item.SetCssClass("TreeViewItemFont");
        item.OnClick = [this](web::TreeItem& clicked) { SelectedCategoryClick(clicked); };
    }
}

void TVideoForm::VideoItem0Click() {
    Catalogue().Search("");
    ShowList(true, false);
}

void TVideoForm::SelectedCategoryClick(web::TreeItem& item) {
    Catalogue().FilterBy("Category", item.Caption());
    ShowList(true, false);
}

void TVideoForm::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    framMenu1.Arrange(width - 1);
    frameNaviGrid.SetWidth(width - 1);
    frameNaviGrid.IWFrameRegion.SetWidth(width - 1);
    PlayModeBar.SetWidth(width - 1);
    const int left = LeftRegion.Width();
    const int top = frameNaviGrid.Top() + frameNaviGrid.Height();
    RegionClient.SetBounds(left, top, width - left - 1,
                           height - frameNaviGrid.Height() - framMenu1.Height() - PlayModeBar.Height() - 1);
    LeftRegion.SetTop(top);
    LeftRegion.SetHeight(RegionClient.Height());
    ArrangeTreeAndGrids(RegionClient.Width() - 2, LeftRegion.Width() - 25, LeftRegion.Height() - 5);
}
