// Picture cells of a grid: the address and the alternative text are escaped, and a click posts
// the cell's row and column.
#include "web/Form.h"
#include "web/Grid.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::web;

TEST(GridPictures, EscapeTheirAddressAndTextAndPostTheirCell) {
    testsupport::TempFolder folder;
    Form form("page");
    auto& grid = form.Add<Grid>("grid");
    grid.SetColumnCount(2);
    grid.SetRowCount(1);
    grid.Cell(0, 1).pictureUrl = "/files/a\"b.bmp";
    grid.Cell(0, 1).text = "\"><script>alert(1)</script>";
    std::pair<int, int> clicked{-1, -1};
    grid.OnCellClick = [&](int row, int column) { clicked = {row, column}; };
    const std::string page = form.RenderPage(folder.path(), "").body;
    EXPECT_NE(page.find("<img src=\"/files/a&quot;b.bmp\" alt=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">"),
              std::string::npos) << page;
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("&#39;grid&#39;,&#39;0,1&#39;"), std::string::npos) << page;
    grid.Fire("0,1");
    EXPECT_EQ(clicked, std::make_pair(0, 1));
    grid.Fire("0,0");  // the empty cell is clickable too
    EXPECT_EQ(clicked, std::make_pair(0, 0));
    grid.Fire("3,0");  // outside the grid: nothing
    EXPECT_EQ(clicked, std::make_pair(0, 0));
}

} // namespace
