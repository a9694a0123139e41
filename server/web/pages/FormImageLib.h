#pragma once
// The image library: a category tree above a grid of thumbnails in the left column, the chosen
// picture at its own size on the right, and the grid navigation frame paging through the
// session's picture catalogue. A thumbnail page always starts at the catalogue's current row.

#include "PageBase.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::web {
class Grid;
class Image;
class Region;
class TreeItem;
class TreeView;
}
class TframeNaviGrid;

class TFormImageLib : public HalvikPage {
public:
    // Fills the category tree from ImgCat.c1t and clears the catalogue's search.
    TFormImageLib();

    TframeNaviGrid& frameNaviGrid1;
    platform::web::Region& RegionLeft;
    platform::web::TreeView& IWTreeView1;
    platform::web::Grid& thumbGrid;
    platform::web::Region& RegionClient;
    platform::web::Image& imglibFile;

    // One entry per filled cell: "row,column" -> Row_ID + "~" + Fullpath.
    std::vector<std::pair<std::string, std::string>> FCellMap;

    void OnRender() override;

    void FillCategoryTree();
    void RefreshThumbs();
    // Up to ThumbRows x ThumbCols consecutive rows from the current one, row by row; the cursor
    // ends where it started. A picture that cannot be read leaves its cell empty.
    void BuildThumbnails();
    // The current row's picture on the right; a picture that is gone changes nothing.
    void ShowCurrentImage();
    void thumbGridCellClick(int row, int column);

    void IWTreeView1IWTreeView1VideoItem0Click(platform::web::TreeItem& item);
    void IWIWTreeViewSelectedCategoryClick(platform::web::TreeItem& item);
    void frameNaviGrid1IWbFindClick(platform::web::Component& sender);
    void frameNaviGrid1IWbFirstClick(platform::web::Component& sender);
    void frameNaviGrid1IWbPriorClick(platform::web::Component& sender);
    void frameNaviGrid1IWbNextClick(platform::web::Component& sender);
    void frameNaviGrid1IWbLastClick(platform::web::Component& sender);
    void frameNaviGrid1imgfPageUpClick(platform::web::Component& sender);
    void frameNaviGrid1IWPageDownClick(platform::web::Component& sender);
    void frameNaviGrid1bbThumbsClick();

protected:
    void ArrangeRegions() override;
    // Each render keeps the thumbnails' first row (with the filter that showed them) and the
    // picture shown; a post from it acts on those, whatever page another tab is on.
    std::shared_ptr<const platform::web::RenderedMeaning> KeepPageState() override;
    void ReturnToPageState(const platform::web::RenderedMeaning& shown) override;

private:
    struct PageShown;

    // The value of `cell` in FCellMap, "" when the cell has none.
    std::string CellValue(const std::string& cell) const;
    // Shows the copy of the picture at `fullPath`; false when it cannot be had.
    bool ShowPicture(const std::string& fullPath);
    // After a move of the frame: the page from the new row and its picture.
    void AfterMove();
};
