// The PLS and M3U writers against golden bytes, reading back through the server's reader, and
// what an empty list writes.
#include "PlaylistFiles.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using testsupport::ReadAll;

class PlaylistFilesTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(PlaylistFilesTest, M3uIsOnePathALineInCrLfWithoutHeader) {
    const auto file = (folder / "list.m3u").string();
    WriteM3u(file, {"/music/a.mp3", "/music/b c.mp3", "C:\\Old\\d.wma"});
    EXPECT_EQ(ReadAll(file), "/music/a.mp3\r\n/music/b c.mp3\r\nC:\\Old\\d.wma\r\n");
    WriteM3u(file, {});
    EXPECT_EQ(ReadAll(file), "");
}

// Neither writer stores a name holding a line break, which would read back as other entries;
// the file keeps what it held.
TEST_F(PlaylistFilesTest, ANameHoldingALineBreakIsRefusedAndTheFileKept) {
    for (const char* name : {"list.m3u", "list.pls"}) {
        const auto file = (folder / name).string();
        SavePlaylistFile(file, std::string(name).ends_with(".pls"), {"/music/a.mp3"});
        const auto before = ReadAll(file);
        for (const char* odd : {"/music/b\n/etc/c.mp3", "/music/b\r.mp3"})
            EXPECT_THROW(SavePlaylistFile(file, std::string(name).ends_with(".pls"), {"/music/a.mp3", odd}),
                         std::runtime_error)
                << name;
        EXPECT_EQ(ReadAll(file), before) << name;
    }
}

TEST_F(PlaylistFilesTest, PlsWritesItsKeysIntoANewFile) {
    const auto file = (folder / "new.pls").string();
    WritePls(file, {"/music/a.mp3", "/music/b.mp3"});
    EXPECT_EQ(ReadAll(file), "[playlist]\r\n"
                             "File1=/music/a.mp3\r\n"
                             "File2=/music/b.mp3\r\n"
                             "NumberOfEntries=2\r\n"
                             "Version=2\r\n");
}

TEST_F(PlaylistFilesTest, PlsKeepsEveryOtherKeyAndSectionOfTheFile) {
    const auto file = folder.Write("old.pls", "; mine\r\n"
                                              "[playlist]\r\n"
                                              "File1=/old/1.mp3\r\n"
                                              "Title1=One\r\n"
                                              "File2=/old/2.mp3\r\n"
                                              "File3=/old/3.mp3\r\n"
                                              "NumberOfEntries=3\r\n"
                                              "Version=2\r\n"
                                              "[extra]\r\n"
                                              "k=v\r\n")
                          .string();
    WritePls(file, {"/new/a.mp3", "/new/b.mp3"});
    EXPECT_EQ(ReadAll(file), "; mine\r\n"
                             "[playlist]\r\n"
                             "File1=/new/a.mp3\r\n"
                             "Title1=One\r\n"
                             "File2=/new/b.mp3\r\n"
                             "File3=/old/3.mp3\r\n"
                             "NumberOfEntries=2\r\n"
                             "Version=2\r\n"
                             "[extra]\r\n"
                             "k=v\r\n");
    // The entry a longer list left is no entry for the reader.
    EXPECT_THAT(LoadPlaylistFile(file).Paths, ElementsAre("/new/a.mp3", "/new/b.mp3"));
}

TEST_F(PlaylistFilesTest, ThreeEntriesAndOneMoreWriteFileOneToFour) {
    const auto file = folder.Write("three.PLS", "[playlist]\r\nFile1=/a\r\nFile2=/b\r\nFile3=/c\r\n"
                                                "NumberOfEntries=3\r\nVersion=2\r\n")
                          .string();
    auto loaded = LoadPlaylistFile(file);
    EXPECT_TRUE(loaded.IsPls);
    loaded.Paths.push_back("/d");
    SavePlaylistFile(file, loaded.IsPls, loaded.Paths);
    EXPECT_EQ(ReadAll(file), "[playlist]\r\nFile1=/a\r\nFile2=/b\r\nFile3=/c\r\nNumberOfEntries=4\r\n"
                             "Version=2\r\nFile4=/d\r\n");
}

TEST_F(PlaylistFilesTest, TheFormComesFromTheExtensionAndRelativeEntriesAreResolved) {
    folder.Write("lists/rel.M3U", "#EXTM3U\r\nsong.mp3\r\nsub/other.mp3\r\n/abs/x.mp3\r\n");
    const auto loaded = LoadPlaylistFile((folder / "lists/rel.M3U").string());
    EXPECT_FALSE(loaded.IsPls);
    const std::string base = (folder / "lists").string() + "/";
    EXPECT_THAT(loaded.Paths, ElementsAre(base + "song.mp3", base + "sub/other.mp3", "/abs/x.mp3"));

    folder.Write("list.txt", "/a.mp3\r\n");
    const auto other = LoadPlaylistFile((folder / "list.txt").string());
    EXPECT_FALSE(other.IsPls);
    EXPECT_TRUE(other.Paths.empty());
    EXPECT_TRUE(LoadPlaylistFile((folder / "missing.m3u").string()).Paths.empty());
}

TEST_F(PlaylistFilesTest, AnEmptyListEmptiesAnExistingPlaylistAndCreatesNoFile) {
    const auto m3u = folder.Write("a.m3u", "/a.mp3\r\n").string();
    SavePlaylistFile(m3u, false, {});
    EXPECT_EQ(ReadAll(m3u), "");

    const auto pls = folder.Write("a.pls", "[playlist]\r\nFile1=/a.mp3\r\nNumberOfEntries=1\r\nVersion=2\r\n").string();
    SavePlaylistFile(pls, true, {});
    EXPECT_TRUE(LoadPlaylistFile(pls).Paths.empty());
    EXPECT_THAT(ReadAll(pls), ::testing::HasSubstr("NumberOfEntries=0\r\n"));

    const auto missing = (folder / "new.m3u").string();
    SavePlaylistFile(missing, false, {});
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PlaylistFilesTest, UnwritableFilesRaise) {
    const auto blocked = folder.Write("file", "x");
    EXPECT_THROW(WriteM3u((blocked / "x.m3u").string(), {"/a"}), std::system_error);
    try {
        WritePls((blocked / "x.pls").string(), {"/a"});
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + (blocked / "x.pls").string());
    }
}

} // namespace
