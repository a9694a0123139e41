// The playlist editor's list operations on plain rows: removing, moving, dragging both ways,
// sorting by each column with the shared sort state, and listing a folder's media files.
#include "PlaylistRows.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using ::testing::ElementsAre;

PlaylistRows Five() {
    PlaylistRows rows;
    rows.Append({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3", "/m/4.mp3", "/m/5.mp3"});
    return rows;
}

std::vector<bool> Selected(std::initializer_list<std::size_t> rows) {
    std::vector<bool> flags(5, false);
    for (const auto row : rows)
        flags[row] = true;
    return flags;
}

// The rows by their numbers ("3 2 1 4 5").
std::string Order(const PlaylistRows& rows) {
    std::string order;
    for (const auto& path : rows.Paths())
        order += (order.empty() ? "" : " ") + path.substr(3, 1);
    return order;
}

struct OperationCase {
    const char* name;
    std::function<bool(PlaylistRows&)> operation; // whether it changed the rows
    bool changes;
    std::string order;
};

class PlaylistOperationsTest : public ::testing::TestWithParam<OperationCase> {};

TEST_P(PlaylistOperationsTest, GivesTheOrder) {
    PlaylistRows rows = Five();
    EXPECT_EQ(GetParam().operation(rows), GetParam().changes);
    EXPECT_EQ(Order(rows), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaylistOperationsTest,
    ::testing::Values(
        OperationCase{"AddFiles", [](PlaylistRows& r) { r.Append({"/m/6.mp3", "/m/7.mp3"}); return true; }, true, "1 2 3 4 5 6 7"},
        OperationCase{"Remove", [](PlaylistRows& r) { r.Remove(Selected({1, 3})); return true; }, true, "1 3 5"},
        OperationCase{"RemoveAll", [](PlaylistRows& r) { r.Remove(Selected({0, 1, 2, 3, 4})); return true; }, true, ""},
        OperationCase{"MoveUp", [](PlaylistRows& r) { return r.MoveUp(2) == 1u; }, true, "1 3 2 4 5"},
        OperationCase{"MoveUpAtTop", [](PlaylistRows& r) { return r.MoveUp(0).has_value(); }, false, "1 2 3 4 5"},
        OperationCase{"MoveDown", [](PlaylistRows& r) { return r.MoveDown(0) == 1u; }, true, "2 1 3 4 5"},
        OperationCase{"MoveDownAtBottom", [](PlaylistRows& r) { return r.MoveDown(4).has_value(); }, false, "1 2 3 4 5"},
        OperationCase{"DragUpReversesTheSelection", [](PlaylistRows& r) { return r.Drop(Selected({1, 2}), 0); }, true, "3 2 1 4 5"},
        OperationCase{"DragOneDown", [](PlaylistRows& r) { return r.Drop(Selected({0}), 3); }, true, "2 3 1 4 5"},
        OperationCase{"DragTwoDownKeepsTheirOrder", [](PlaylistRows& r) { return r.Drop(Selected({0, 1}), 4); }, true, "3 4 1 2 5"},
        OperationCase{"DragAroundTheTarget", [](PlaylistRows& r) { return r.Drop(Selected({0, 4}), 2); }, true, "2 1 5 3 4"},
        OperationCase{"DragOntoItself", [](PlaylistRows& r) { return r.Drop(Selected({1}), 1); }, false, "1 2 3 4 5"},
        OperationCase{"DragBelowTheLastRow", [](PlaylistRows& r) { return r.Drop(Selected({0}), std::nullopt); }, false, "1 2 3 4 5"},
        OperationCase{"DragWithoutSelection", [](PlaylistRows& r) { return r.Drop(Selected({}), 2); }, false, "1 2 3 4 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaylistSortTest, ClickingAColumnSortsByItIgnoringCaseAndAgainReverses) {
    PlaylistRows rows;
    rows.Append({"/b/Zed.mp3", "/c/alpha.mp3", "/A/beta.mp3"});
    PlaylistSortState state;
    EXPECT_FALSE(rows.SortByColumn(kNumberColumn, state));
    EXPECT_THAT(rows.Paths(), ElementsAre("/b/Zed.mp3", "/c/alpha.mp3", "/A/beta.mp3"));

    EXPECT_TRUE(rows.SortByColumn(kFileColumn, state));
    EXPECT_THAT(rows.Paths(), ElementsAre("/c/alpha.mp3", "/A/beta.mp3", "/b/Zed.mp3"));
    EXPECT_TRUE(rows.SortByColumn(kFileColumn, state));
    EXPECT_THAT(rows.Paths(), ElementsAre("/b/Zed.mp3", "/A/beta.mp3", "/c/alpha.mp3"));
    EXPECT_TRUE(state.SortDescending);

    EXPECT_TRUE(rows.SortByColumn(kPathColumn, state));
    EXPECT_THAT(rows.Paths(), ElementsAre("/A/beta.mp3", "/b/Zed.mp3", "/c/alpha.mp3"));
    EXPECT_FALSE(state.SortDescending);

    // The state outlives the rows: a later list sorted by "File" continues from it.
    PlaylistRows later;
    later.Append({"/x/b.mp3", "/x/a.mp3"});
    EXPECT_TRUE(later.SortByColumn(kFileColumn, state));
    EXPECT_TRUE(later.SortByColumn(kFileColumn, state));
    EXPECT_THAT(later.Paths(), ElementsAre("/x/b.mp3", "/x/a.mp3"));
}

TEST(PlaylistRowsTest, TheFileColumnShowsTheNameWithEitherSeparator) {
    PlaylistRows rows;
    rows.Append({"/music/a.mp3", "C:\\Music\\b.mp3", "plain.mp3"});
    EXPECT_EQ(rows.FileName(0), "a.mp3");
    EXPECT_EQ(rows.FileName(1), "b.mp3");
    EXPECT_EQ(rows.FileName(2), "plain.mp3");
}

class FolderMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.MP3", "a.wav", "notes.txt", "sub/c.mp3", "sub/deeper/d.wav"})
            folder.Write(name, "x");
        std::filesystem::create_directory(folder / "album.mp3"); // a folder named like a file
    }
    std::string Base() const { return folder.path().string() + "/"; }
    testsupport::TempFolder folder;
};

TEST_F(FolderMediaTest, ListsTheMatchesOfEveryMaskSortedByPath) {
    EXPECT_THAT(ListFolderMedia(folder.path().string(), false, "*.MP3;*.WAV;;*.MID"),
                ElementsAre(Base() + "a.wav", Base() + "album.mp3", Base() + "b.MP3"));
}

TEST_F(FolderMediaTest, SubfoldersAreListedOnlyWhenAsked) {
    EXPECT_THAT(ListFolderMedia(Base(), true, "*.mp3;*.wav"),
                ElementsAre(Base() + "a.wav", Base() + "album.mp3", Base() + "b.MP3",
                            Base() + "sub/c.mp3", Base() + "sub/deeper/d.wav"));
}

TEST_F(FolderMediaTest, AFileMatchingTwoMasksIsListedTwice) {
    EXPECT_THAT(ListFolderMedia(Base(), false, "*.wav;a.*"), ElementsAre(Base() + "a.wav", Base() + "a.wav"));
}

TEST_F(FolderMediaTest, NoMasksOrNoFolderListNothing) {
    EXPECT_TRUE(ListFolderMedia(Base(), true, "").empty());
    EXPECT_TRUE(ListFolderMedia(Base() + "missing", true, "*.mp3").empty());
}

} // namespace
