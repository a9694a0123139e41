/*
 * Browses the session's image catalogue as pages of thumbnails. The tree on the left selects all
 * images or one category read from ImgCat.c1t, and the navigation frame moves the catalogue's
 * cursor. BuildThumbnails then fills the grid from the cursor onward and puts the cursor back.
 * FCellMap ties each cell's "row,column" key to "Row_ID~Fullpath", and a cell click copies that
 * picture into Files and locates its row. KeepPageState and ReturnToPageState save and restore the
 * catalogue's index, filter and cursor together with the grid and picture.
 */
#include "FormImageLib.h"

#include "DataModule.h"
#include "GeneratedPictures.h"
#include "MenuFrame.h"
#include "NaviGridFrame.h"
#include "SessionCatalogue.h"
#include "ServerController.h"
#include "ThemeColors.h"
#include "UserPlaylists.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "text/Encoding.h"
#include "web/Grid.h"
#include "web/Image.h"
#include "web/Region.h"
#include "web/TreeView.h"

#include <algorithm>

namespace web = platform::web;

namespace {

constexpr int kNaviTop = TframMenu::kHeight;
constexpr int kNaviHeight = 47;
// The tree, thumbnails and picture all start below both the menu and the navigation strip.
constexpr int kLeftTop = kNaviTop + kNaviHeight;

// Dereferences the session's Settings without a check, so every caller needs Settings to be
// present.
const UColorTheme& Theme() {
    return SessionData().Settings->FColorTheme;
}

// The picture file a catalogue path names, stored with either separator and matched without
// regard to case.
std::filesystem::path PictureFile(const std::string& fullPath) {
    return platform::files::ResolveNoCase(platform::files::ToSlashes(fullPath));
}

std::string FilesFolder() {
    return SessionData().Controller().Paths().FilesPath;
}

} // namespace

TFormImageLib::TFormImageLib()
    : HalvikPage("FormImageLib", TPageKind::ImageLibrary),
      frameNaviGrid1(RegionMain.Add<TframeNaviGrid>("frameNaviGrid1")),
      RegionLeft(RegionMain.Add<web::Region>("RegionLeft")),
      IWTreeView1(RegionLeft.Add<web::TreeView>("IWTreeView1")),
      thumbGrid(RegionLeft.Add<web::Grid>("thumbGrid")),
      RegionClient(RegionMain.Add<web::Region>("RegionClient")),
      imglibFile(RegionClient.Add<web::Image>("imglibFile")) {
    frameNaviGrid1.SetBounds(0, kNaviTop, 981, kNaviHeight);
    // This page has no play or stop; each navigation click goes through a wrapper here that
    // refreshes the thumbnails after the frame moves the cursor.
    frameNaviGrid1.imgfPlay.SetVisible(false);
    frameNaviGrid1.imgfStop.SetVisible(false);
    frameNaviGrid1.imgfSearch.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWbFindClick);
    frameNaviGrid1.imgfFirst.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWbFirstClick);
    frameNaviGrid1.imgfPrior.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWbPriorClick);
    frameNaviGrid1.imgfNext.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWbNextClick);
    frameNaviGrid1.imgfLast.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWbLastClick);
    frameNaviGrid1.imgfPageUp.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1imgfPageUpClick);
    frameNaviGrid1.imgfPageDown.OnClick = web::ClickOn(this, &TFormImageLib::frameNaviGrid1IWPageDownClick);

    RegionLeft.SetBounds(0, kLeftTop, 209, 508);
    IWTreeView1.SetBounds(0, 0, 207, 175);
    IWTreeView1.SetBorderWidth(1);
    // Item 0 is All Images and item 1 is Category; FillCategoryTree relies on this order when it
    // takes Items().at(1) as the parent of the categories.
    auto& all = IWTreeView1.Add("IWTreeView1VideoItem0", "All Images");
    all.SetExpanded(true);
    all.OnClick = [this](web::TreeItem& item) { IWTreeView1IWTreeView1VideoItem0Click(item); };
    IWTreeView1.Add("IWTreeView1CategoryItem0", "Category");

    thumbGrid.SetBounds(0, 175, 207, 168);
    thumbGrid.SetShowLines(false);
    thumbGrid.SetCellPadding(0);
    thumbGrid.SetRowCount(5);
    thumbGrid.SetColumnCount(2);
    thumbGrid.OnCellClick = [this](int row, int column) { thumbGridCellClick(row, column); };

    RegionClient.SetBounds(209, kLeftTop, 772, 508);
    imglibFile.SetBounds(4, 4, 0, 0);  // the picture's own size
    imglibFile.SetVisible(false);      // until a picture is chosen

    FillCategoryTree();
    // Starts with the same empty search that the All Images item runs, before the first thumbnails
    // are built.
    SessionData().Image.Search("");
    frameNaviGrid1bbThumbsClick();
    frameNaviGrid1.ApplyThemeImages();
    SelectPageTemplate(*this, Kind());
}

void TFormImageLib::FillCategoryTree() {
    auto& parent = *IWTreeView1.Items().at(1);
    const std::filesystem::path list =
        platform::files::ResolveNoCase(SessionData().Controller().Paths().AppPath + "ImgCat.c1t");
    // The server writes the list at every start; until it is there the branch stays empty
    // rather than the page failing to open (and with it a sign-in that lands here).
    std::error_code missing;
    // An error from exists counts as a missing list, because the error_code form returns false
    // then.
    if (!std::filesystem::exists(list, missing))
        return;
    const std::string text = platform::text::DecodeText(platform::files::ReadFileBytes(list));
    // Categories get item names CategoryItem1, CategoryItem2 and so on in list order, and a click
    // filters by the item's caption, not its name.
    int index = 0;
    for (const std::string& line : SplitListLines(text)) {
        auto& item = parent.Add("IWTreeView1CategoryItem" + std::to_string(++index), line);
        item.SetExpanded(false);
        item.SetCssClass("TreeViewItemFont");
        item.OnClick = [this](web::TreeItem& clicked) { IWIWTreeViewSelectedCategoryClick(clicked); };
    }
}

void TFormImageLib::frameNaviGrid1bbThumbsClick() {
    thumbGrid.SetVisible(true);
}

void TFormImageLib::OnRender() {
    TDataModule1& data = SessionData();
    if (!data.Settings)
        return;
    const UColorTheme& theme = Theme();
    // Page Up and Page Down move by one page of thumbnails.
    data.Settings->GridRows = theme.ThumbRows * theme.ThumbCols;
    if (!FLayoutPending)
        return;
    // Cleared here so that the rebuild below runs once per layout change.
    FLayoutPending = false;
    data.ApplyThemeColors();
    // A theme's panel too narrow for its columns of thumbnails is widened to hold them, so
    // that no thumbnail lies under the picture.
    const int columns = std::max(theme.ThumbCols, 1);
    // For example, 2 columns of 100-pixel thumbnails need 2 * 100 + 2 = 202 pixels, so a 180-pixel
    // panel is widened to 202.
    const int needed = columns * UsableThumbSize(data.Settings->ThumbImgWidth) + 2;
    RegionLeft.SetWidth(std::max(theme.ThumbPanelWidth, needed));
    IWTreeView1.SetHeight(theme.ThumbCatHeight);
    RefreshThumbs();
    ArrangeRegions();
    frameNaviGrid1.ApplyThemeImages();
    SelectPageTemplate(*this, Kind());
}

void TFormImageLib::ArrangeRegions() {
    HalvikPage::ArrangeRegions();
    const int width = ThemeWidth();
    const int height = ThemeHeight();
    frameNaviGrid1.SetWidth(width - 1);
    frameNaviGrid1.IWFrameRegion.SetWidth(width - 1);
    const int catHeight = Theme().ThumbCatHeight;
    // The tree and grid are 2 pixels narrower than the left region; the grid keeps its own height
    // and starts right under the tree.
    IWTreeView1.SetBounds(0, 0, RegionLeft.Width() - 2, catHeight);
    thumbGrid.SetBounds(0, catHeight, RegionLeft.Width() - 2, thumbGrid.Height());
    // Both lower regions fill the height left under the menu and navigation strip, less one pixel;
    // the picture region takes the width beside the left region.
    const int lower = height - kNaviHeight - TframMenu::kHeight - 1;
    RegionClient.SetBounds(RegionLeft.Width(), kLeftTop, width - RegionLeft.Width() - 1, lower);
    RegionLeft.SetHeight(lower);
    SetLinkColor(CssColor(Theme().FontColor));
    SetVisitedLinkColor(CssColor(Theme().FontColor));
}

void TFormImageLib::RefreshThumbs() {
    if (thumbGrid.Visible())
        BuildThumbnails();
}

void TFormImageLib::BuildThumbnails() {
    TDataModule1& data = SessionData();
    if (!data.Settings)
        return;
    const UColorTheme& theme = Theme();
    // The grid follows the theme's row and column counts and is resized only when they differ.
    if (thumbGrid.RowCount() != theme.ThumbRows)
        thumbGrid.SetRowCount(theme.ThumbRows);
    if (thumbGrid.ColumnCount() != theme.ThumbCols)
        thumbGrid.SetColumnCount(theme.ThumbCols);
    const int rows = thumbGrid.RowCount();
    const int columns = thumbGrid.ColumnCount();

    // Every cell is emptied and the map cleared first, so cells past the catalogue's end stay
    // blank rather than keep the previous page.
    FCellMap.clear();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            web::GridCell& cell = thumbGrid.Cell(r, c);
            cell.text.clear();
            cell.pictureUrl.clear();
            cell.value.clear();
        }
    }
    auto& rowsOf = data.Image.Rows();
    // A grid with no cells or a closed catalogue leaves the page blank.
    if (rows < 1 || columns < 1 || !rowsOf.Active())
        return;
    const int thumbWidth = UsableThumbSize(data.Settings->ThumbImgWidth);
    const int thumbHeight = UsableThumbSize(data.Settings->ThumbImgHeight);
    const std::string files = FilesFolder();

    // Cells fill left to right, then top to bottom, and n counts the rows read. With a 2 x 2 grid
    // and 10 rows, rows 1 to 4 fill the four cells; the fourth breaks before Next, so n is 4 and
    // MoveBy(-3) returns to row 1.
    int r = 0, c = 0, n = 0;
    while (!rowsOf.Eof()) {
        ++n;
        const std::string fullPath = rowsOf.FieldByName("Fullpath").AsString();
        // The value puts the path after the first tilde, so thumbGridCellClick splits it there
        // into Row_ID and path.
        FCellMap.emplace_back(std::to_string(r) + "," + std::to_string(c),
                              rowsOf.FieldByName("Row_ID").AsString() + "~" + fullPath);
        // A click on an older page's thumbnail opens that picture, never the one now in its place.
        thumbGrid.Cell(r, c).value = FCellMap.back().second;
        try {
            // The thumbnail is made at the user's thumbnail size in the Files folder and served
            // from there by the returned name.
            const std::string name = MakeThumbnail(PictureFile(fullPath), files, thumbWidth, thumbHeight);
            web::GridCell& cell = thumbGrid.Cell(r, c);
            cell.pictureUrl = web::FilesUrl(name);
            cell.text = rowsOf.FieldByName("Filename").AsString();
        } catch (const std::exception&) {
            // A picture that cannot be read leaves its cell empty; its entry stays.
        }
        if (c < columns - 1) {
            ++c;
        } else if (r < rows - 1) {
            ++r;
            c = 0;
        } else {
            break;  // the grid is full
        }
        rowsOf.Next();
    }
    // Back to the row the page started on, so building thumbnails leaves the catalogue's cursor
    // where it was.
    if (n > 0)
        rowsOf.MoveBy(1 - n);
}

bool TFormImageLib::ShowPicture(const std::string& fullPath) {
    if (fullPath.empty())
        return false;
    try {
        // The picture is copied into Files so the page can serve it by name; the image is shown
        // only after the copy succeeds.
        const std::string name = CopyPicture(PictureFile(fullPath), FilesFolder());
        imglibFile.SetPictureFile(name);
        imglibFile.SetVisible(true);
        return true;
    } catch (const std::exception&) {
        return false;  // a picture that is gone changes nothing on the page
    }
}

void TFormImageLib::ShowCurrentImage() {
    auto& rowsOf = SessionData().Image.Rows();
    // A closed or empty catalogue leaves the shown picture as it was.
    if (!rowsOf.Active() || rowsOf.IsEmpty())
        return;
    ShowPicture(rowsOf.FieldByName("Fullpath").AsString());
}

std::string TFormImageLib::CellValue(const std::string& cell) const {
    // A linear search over at most rows × columns entries; a key that is not in the map gives an
    // empty string.
    for (const auto& [name, value] : FCellMap) {
        if (name == cell)
            return value;
    }
    return {};
}

void TFormImageLib::thumbGridCellClick(int row, int column) {
    const std::string value = CellValue(std::to_string(row) + "," + std::to_string(column));
    const auto tilde = value.find('~');
    if (tilde == std::string::npos)
        return;  // an empty cell: the page stays as it is
    // The cursor moves to the clicked Row_ID only when its picture could be shown, so the shown
    // picture and the current row stay together.
    if (!ShowPicture(value.substr(tilde + 1)))
        return;
    SessionData().Image.Locate(value.substr(0, tilde));
}

// Everything one render showed, so that ReturnToPageState can rebuild it: the catalogue's filter,
// index, filter version and current row, plus the grid's cells, cell map and picture.
struct TFormImageLib::PageShown : web::RenderedMeaning {
    struct Thumbnail {
        std::string text;
        std::string pictureUrl;
        std::string value;
    };
    std::optional<platform::data::Filter> filter;
    std::string index;
    std::uint64_t filterVersion = 0;
    std::optional<std::uint64_t> current;  // the bookmark of the catalogue's current row
    int rows = 0;
    int columns = 0;
    std::vector<Thumbnail> thumbnails;  // row by row
    std::vector<std::pair<std::string, std::string>> cellMap;
    std::string pictureUrl;
    bool pictureShown = false;
};

std::shared_ptr<const web::RenderedMeaning> TFormImageLib::KeepPageState() {
    auto shown = std::make_shared<PageShown>();
    SessionCatalogue& images = SessionData().Image;
    shown->filter = images.GetFilter();
    shown->index = images.GetIndex();
    shown->filterVersion = images.FilterVersion();
    auto& rows = images.Rows();
    // A bookmark is kept only for a browsing catalogue with rows; RecNo counts from 1, hence the
    // minus one.
    if (rows.Active() && rows.CurrentState() == platform::data::Dataset::State::Browse && rows.RecordCount() > 0)
        shown->current = rows.BookmarkAt(static_cast<std::size_t>(rows.RecNo() - 1));
    shown->rows = thumbGrid.RowCount();
    shown->columns = thumbGrid.ColumnCount();
    shown->thumbnails.reserve(static_cast<std::size_t>(shown->rows * shown->columns));
    for (int r = 0; r < shown->rows; ++r) {
        for (int c = 0; c < shown->columns; ++c) {
            const web::GridCell& cell = thumbGrid.Cell(r, c);
            shown->thumbnails.push_back({cell.text, cell.pictureUrl, cell.value});
        }
    }
    shown->cellMap = FCellMap;
    shown->pictureUrl = imglibFile.PictureUrl();
    shown->pictureShown = imglibFile.Visible();
    return shown;
}

void TFormImageLib::ReturnToPageState(const web::RenderedMeaning& meaning) {
    const auto* shown = dynamic_cast<const PageShown*>(&meaning);
    if (shown == nullptr)
        return;
    SessionCatalogue& images = SessionData().Image;
    // Index and filter are set again only when they differ, and the filter is compared by its
    // version number rather than by its value.
    if (images.GetIndex() != shown->index)
        images.SetIndex(shown->index);
    if (images.FilterVersion() != shown->filterVersion)
        images.SetFilter(shown->filter);
    auto& rows = images.Rows();
    if (shown->current && rows.Active() && rows.CurrentState() == platform::data::Dataset::State::Browse) {
        // GotoBookmark runs only when the cursor is not already on the saved row.
        const bool there = rows.RecordCount() > 0 &&
                           rows.BookmarkAt(static_cast<std::size_t>(rows.RecNo() - 1)) == *shown->current;
        if (!there)
            rows.GotoBookmark(*shown->current);
    }
    // The thumbnails as that render showed them, without making any anew.
    thumbGrid.SetRowCount(shown->rows);
    thumbGrid.SetColumnCount(shown->columns);
    // The cells are read back in the row-by-row order KeepPageState stored them, so entry `at` is
    // r * columns + c.
    std::size_t at = 0;
    for (int r = 0; r < shown->rows; ++r) {
        for (int c = 0; c < shown->columns; ++c, ++at) {
            web::GridCell& cell = thumbGrid.Cell(r, c);
            cell.text = shown->thumbnails[at].text;
            cell.pictureUrl = shown->thumbnails[at].pictureUrl;
            cell.value = shown->thumbnails[at].value;
        }
    }
    FCellMap = shown->cellMap;
    imglibFile.SetPictureUrl(shown->pictureUrl);
    imglibFile.SetVisible(shown->pictureShown);
}

void TFormImageLib::IWTreeView1IWTreeView1VideoItem0Click(web::TreeItem&) {
    // All Images runs the same empty search as construction, then builds a fresh page of
    // thumbnails.
    SessionData().Image.Search("");
    RefreshThumbs();
}

void TFormImageLib::IWIWTreeViewSelectedCategoryClick(web::TreeItem& item) {
    // Keeps only the catalogue rows whose Category field matches the clicked item's caption.
    SessionData().Image.FilterBy("Category", item.Caption());
    RefreshThumbs();
}

void TFormImageLib::frameNaviGrid1IWbFindClick(web::Component& sender) {
    frameNaviGrid1.IWbFindClick(sender);
    RefreshThumbs();
}

// After any cursor move the thumbnails start at the new row, and the picture shown is that row's.
void TFormImageLib::AfterMove() {
    RefreshThumbs();
    ShowCurrentImage();
}

void TFormImageLib::frameNaviGrid1IWbFirstClick(web::Component& sender) {
    frameNaviGrid1.IWbFirstClick(sender);
    AfterMove();
}

void TFormImageLib::frameNaviGrid1IWbPriorClick(web::Component& sender) {
    frameNaviGrid1.IWbPriorClick(sender);
    AfterMove();
}

void TFormImageLib::frameNaviGrid1IWbNextClick(web::Component& sender) {
    frameNaviGrid1.IWbNextClick(sender);
    AfterMove();
}

void TFormImageLib::frameNaviGrid1IWbLastClick(web::Component& sender) {
    // Last, Prior, Next: with two rows or more the cursor stands on the last row outside the
    // end-of-data state, and the page shows the last picture alone.
    frameNaviGrid1.IWbLastClick(sender);
    frameNaviGrid1.IWbPriorClick(sender);
    frameNaviGrid1.IWbNextClick(sender);
    AfterMove();
}

void TFormImageLib::frameNaviGrid1imgfPageUpClick(web::Component& sender) {
    // The same order as the single-row buttons: the frame moves first, then the page rebuilds from
    // the new row.
    frameNaviGrid1.IWButton3Click(sender);
    AfterMove();
}

void TFormImageLib::frameNaviGrid1IWPageDownClick(web::Component& sender) {
    frameNaviGrid1.IWBPgDnClick(sender);
    AfterMove();
}
