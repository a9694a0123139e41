// A post from an older render of a page (another tab of the session shows a newer one) acts on
// what that render showed: the row behind a grid link, the item behind a tree or menu entry, the
// row a navigator stood on; and on nothing when that thing has gone since.
#include "web/DBGrid.h"
#include "web/DBNavigator.h"
#include "web/Form.h"
#include "web/Grid.h"
#include "web/Menu.h"
#include "web/TreeView.h"

#include "data/Dataset.h"

#include <gtest/gtest.h>

using namespace platform::web;
using platform::data::Dataset;
using platform::data::FieldDef;

namespace {

// Songs "1".."6" by Row_ID, the cursor on the first.
Dataset Songs() {
    Dataset songs;
    songs.CreateDataSet({FieldDef::String("Row_ID", 10), FieldDef::String("Song", 20)});
    for (int i = 1; i <= 6; ++i) {
        songs.Append();
        songs.FieldByName("Row_ID").SetString(std::to_string(i));
        songs.FieldByName("Song").SetString("Song " + std::to_string(i));
        songs.Post();
    }
    songs.First();
    return songs;
}

// Renders `form` and returns the token of that render.
std::string Render(Form& form) {
    form.RenderPage({}, "");
    return form.Token();
}

PostedFields Post(const std::string& token, const std::string& event, const std::string& argument) {
    return {{kTokenField, token}, {kEventField, event}, {kArgumentField, argument}};
}

struct GridPage {
    Dataset songs = Songs();
    Form form{"Page"};
    DBGrid& grid = form.Add<DBGrid>("grid");
    std::vector<std::string> clicked;

    GridPage() {
        grid.SetDataset(&songs);
        grid.SetRowLimit(2);
        auto& column = grid.AddColumn("Song", "Song");
        column.linkField = "Row_ID";
        column.OnClick = [this](const std::string& rowId) { clicked.push_back(rowId); };
    }
};

} // namespace

TEST(RenderedMeaning, AGridLinkOfAnOlderRenderActsOnTheRowThatRenderShowed) {
    GridPage page;
    const std::string older = Render(page.form);  // Song 1, Song 2
    page.songs.MoveBy(4);
    Render(page.form);  // Song 5, Song 6: the newest render's second row is Song 6
    ASSERT_EQ(page.form.ApplyPostback(Post(older, "grid", "0,2")), Form::PostResult::Accepted);
    EXPECT_EQ(page.clicked, std::vector<std::string>{"2"});
    EXPECT_EQ(page.songs.RecNo(), 1) << "the older page's buttons act from where it stood";
}

TEST(RenderedMeaning, AGridLinkToARowDeletedSinceDoesNothing) {
    GridPage page;
    const std::string older = Render(page.form);
    page.songs.Next();
    page.songs.Delete();  // Song 2
    Render(page.form);
    ASSERT_EQ(page.form.ApplyPostback(Post(older, "grid", "0,2")), Form::PostResult::Accepted);
    EXPECT_TRUE(page.clicked.empty());
}

TEST(RenderedMeaning, ATreeOrMenuEntryOfAnOlderRenderActsOnItsItemOrOnNothingOnceItIsGone) {
    Form form("Page");
    auto& tree = form.Add<TreeView>("tree");
    auto& menu = form.Add<Menu>("menu");
    std::vector<std::string> opened;
    const auto treeClick = [&](TreeItem& item) { opened.push_back(item.Caption()); };
    const auto menuClick = [&](MenuItem& item) { opened.push_back(item.Caption()); };
    auto& lists = tree.Add("lists", "Playlists");
    lists.Add("a", "A").OnClick = treeClick;
    lists.Add("b", "B").OnClick = treeClick;
    menu.Add("one", "One").OnClick = menuClick;
    menu.Add("two", "Two").OnClick = menuClick;
    // Two tabs on the same page: tree Playlists 0, A 1, B 2; menu One 0, Two 1.
    const std::string tabA = Render(form);
    const std::string tabB = Render(form);
    // A newer render shows other entries where those stood: tree Playlists 0, C 1, B 2; menu Two 0.
    lists.ClearItems();
    lists.Add("c", "C").OnClick = treeClick;
    menu.Find("one")->SetVisible(false);
    Render(form);
    form.ApplyPostback(Post(tabA, "menu", "1"));
    EXPECT_EQ(opened, std::vector<std::string>{"Two"}) << "the item tab A showed at 1";
    form.ApplyPostback(Post(tabB, "tree", "1"));  // A: removed since
    EXPECT_EQ(opened, std::vector<std::string>{"Two"}) << "an item removed since ran";
    const std::string newest = Render(form);
    form.ApplyPostback(Post(newest, "tree", "1"));
    EXPECT_EQ(opened, (std::vector<std::string>{"Two", "C"}));
}

TEST(RenderedMeaning, TheNavigatorOfAnOlderRenderDeletesTheRowItShowedOrNothing) {
    Dataset songs = Songs();
    Form form("Page");
    auto& navigator = form.Add<DBNavigator>("nav");
    navigator.SetDataset(&songs);
    const std::string delete1 = std::to_string(static_cast<int>(NavButton::Delete));
    const std::string older = Render(form);  // on Song 1
    songs.MoveBy(2);
    const std::string newer = Render(form);  // on Song 3
    form.ApplyPostback(Post(older, "nav", delete1));
    EXPECT_FALSE(songs.Locate("Row_ID", "1")) << "the row the older page showed is deleted";
    EXPECT_TRUE(songs.Locate("Row_ID", "3"));
    songs.Locate("Row_ID", "3");
    const std::string onThree = Render(form);
    songs.Delete();  // another tab deletes it first
    const int left = songs.RecordCount();
    form.ApplyPostback(Post(onThree, "nav", delete1));
    EXPECT_EQ(songs.RecordCount(), left) << "a row gone since deletes another";
}

// A table read anew from its file gives its rows new bookmarks: the navigator of an older
// render finds the row it showed by what that row held, and refuses, saying so on the next
// render, a row that holds something else now or is gone.
TEST(RenderedMeaning, TheNavigatorOfARenderBeforeATableWasReadAgainFindsItsRowByWhatItHeld) {
    Dataset songs = Songs();
    Form form("Page");
    auto& navigator = form.Add<DBNavigator>("nav");
    navigator.SetDataset(&songs);
    const std::string delete1 = std::to_string(static_cast<int>(NavButton::Delete));
    songs.MoveBy(3);
    const std::string onFour = Render(form);
    const std::string alsoOnFour = Render(form);
    // Read again without Song 1: every row has a new bookmark, the old one of Song 4 is Song 5's.
    Dataset reread = Songs();
    reread.Delete();
    reread.MergeChangeLog();
    songs = Dataset();
    songs.LoadFromBytes(reread.SaveToBytes());
    form.ApplyPostback(Post(onFour, "nav", delete1));
    EXPECT_FALSE(songs.Locate("Row_ID", "4")) << "Song 4 is deleted";
    EXPECT_TRUE(songs.Locate("Row_ID", "5")) << "Song 5 stays";
    EXPECT_EQ(form.RenderPage({}, "").body.find("hvDropped"), std::string::npos);

    songs.Locate("Row_ID", "5");
    songs.Edit();
    songs.FieldByName("Song").SetString("Song 5 live");
    songs.Post();
    const int left = songs.RecordCount();
    form.ApplyPostback(Post(alsoOnFour, "nav", delete1));  // showed Song 4, gone now
    EXPECT_EQ(songs.RecordCount(), left);
    EXPECT_NE(form.RenderPage({}, "").body.find("Nothing was done"), std::string::npos);
    EXPECT_EQ(form.RenderPage({}, "").body.find("Nothing was done"), std::string::npos) << "the line is shown once";
}

TEST(RenderedMeaning, AGridCellOfAnOlderRenderActsOnTheValueItShowedWhereverItStandsNow) {
    Form form("Page");
    auto& grid = form.Add<Grid>("grid");
    grid.SetRowCount(1);
    grid.SetColumnCount(2);
    std::vector<std::string> clicked;
    grid.OnCellClick = [&](int row, int column) { clicked.push_back(grid.Cell(row, column).value); };
    grid.Cell(0, 0).value = "picture 1";
    grid.Cell(0, 1).value = "picture 2";
    const std::string tabA = Render(form);
    const std::string tabB = Render(form);
    // A newer page: picture 2 moved to the first cell, picture 3 stands where it was.
    grid.Cell(0, 0).value = "picture 2";
    grid.Cell(0, 1).value = "picture 3";
    Render(form);
    form.ApplyPostback(Post(tabA, "grid", "0,1"));
    EXPECT_EQ(clicked, std::vector<std::string>{"picture 2"});
    form.ApplyPostback(Post(tabB, "grid", "0,0"));  // picture 1: no longer shown
    EXPECT_EQ(clicked, std::vector<std::string>{"picture 2"});
}
