// A user's playlist list files: one per tab, found in either spelling, written CR LF.
#include "PlaylistLists.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testsupport::ReadAll;

class PlaylistListsTest : public ::testing::Test {
protected:
    std::string Users() const { return (folder / "Users").string() + "/"; }
    testsupport::TempFolder folder;
};

TEST_F(PlaylistListsTest, EachKindHasItsFileAndNewListsTakeTheServersSpelling) {
    EXPECT_EQ(PlaylistListFile(Users(), "bob", AudioPlaylistKind), folder / "Users/bob/AudioPlayList.lst");
    EXPECT_EQ(PlaylistListFile(Users(), "bob", VideoPlaylistKind), folder / "Users/bob/VideoPlayList.lst");
}

TEST_F(PlaylistListsTest, ExistingFilesAndFoldersAreFoundWhateverTheirCase) {
    folder.Write("Users/Bob/AudioPlaylist.lst", "/lists/a.m3u\r\n");
    const auto file = PlaylistListFile(Users(), "BOB", AudioPlaylistKind);
    EXPECT_EQ(file, folder / "Users/Bob/AudioPlaylist.lst");
    const auto entries = ReadPlaylistList(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "a.m3u");
    EXPECT_EQ(entries[0].Path, "/lists/a.m3u");
    EXPECT_EQ(UserFolderPath(Users(), "bob"), folder / "Users/Bob");
}

TEST_F(PlaylistListsTest, ListsAreWrittenWholeOneLineEachInCrLf) {
    const auto file = folder / "list.lst";
    WritePlaylistList(file, {{"a.m3u", "/x/a.m3u"}, {"b.pls", "C:\\Lists\\b.pls"}});
    EXPECT_EQ(ReadAll(file), "/x/a.m3u\r\nC:\\Lists\\b.pls\r\n");
    const auto entries = ReadPlaylistList(file);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].Name, "b.pls");
    WritePlaylistList(file, {});
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_TRUE(ReadPlaylistList(folder / "missing.lst").empty());
}

TEST_F(PlaylistListsTest, NamesThatAreNoFolderNamesGetNoFolder) {
    for (const char* name : {"", ".", "..", "../x", "a/b", "a\\b"})
        EXPECT_THROW(UserFolderPath(Users(), name), std::runtime_error) << name;
}

TEST_F(PlaylistListsTest, FoldersAreCreatedOneLevelAndOnce) {
    EXPECT_EQ(CreateFolderLevel(folder / "Users/bob"), FolderCreation::Failed); // no Users/ yet
    EXPECT_EQ(CreateFolderLevel(folder / "Users"), FolderCreation::Created);
    EXPECT_EQ(CreateFolderLevel(folder / "Users/bob"), FolderCreation::Created);
    EXPECT_EQ(CreateFolderLevel(folder / "Users/BOB"), FolderCreation::Existed);
}

} // namespace
