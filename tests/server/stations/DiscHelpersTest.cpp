#include "DiscHelpers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Drives backed by folders of a temporary HALVIK_TEST_DRIVES.
class TestDrives : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("HALVIK_TEST_DRIVES", folder_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("HALVIK_TEST_DRIVES"); }

    std::filesystem::path Sized(const std::string& name, std::uintmax_t size) {
        const auto path = folder_.Write(name, "");
        std::filesystem::resize_file(path, size);  // sparse: no real gigabyte written
        return path;
    }
    std::filesystem::path Write(const std::string& name) { return folder_.Write(name, "x"); }
    const std::filesystem::path& Root() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_;
};

TEST_F(TestDrives, DvdListsOnlyTitleFilesAboveTenMillionBytesInNameOrder) {
    Sized("E/VIDEO_TS/VTS_01_2.VOB", 1'000'000'000);
    Sized("E/VIDEO_TS/VTS_01_0.VOB", 50'000);
    Sized("E/VIDEO_TS/VTS_01_1.VOB", 1'000'000'000);
    Sized("E/VIDEO_TS/VTS_02_1.VOB", 10'000'000);  // exactly the limit: left out
    Sized("E/VIDEO_TS/VTS_01_1.IFO", 20'000'000);
    std::vector<std::string> list{"left over"};
    EXPECT_TRUE(ListDVDFiles("e:", list));
    EXPECT_EQ(list, (std::vector<std::string>{R"(E:\VIDEO_TS\VTS_01_1.VOB)",
                                              R"(E:\VIDEO_TS\VTS_01_2.VOB)"}));
    EXPECT_TRUE(DriveHasDVD(R"(E:\anything)"));
    EXPECT_FALSE(DriveHasAudioCD("E"));
}

TEST_F(TestDrives, DvdOfSmallFilesOnlyHasDvdButListsNothing) {
    Sized("D/video_ts/vts_01_0.vob", 50'000);
    std::vector<std::string> list;
    EXPECT_TRUE(DriveHasDVD("D"));
    EXPECT_FALSE(ListDVDFiles("D", list));
    EXPECT_TRUE(list.empty());
}

TEST_F(TestDrives, AudioCdListsTracksAndNamesInNameOrder) {
    Write("D/Track02.cda");
    Write("D/Track01.cda");
    Write("D/Track10.cda");
    Write("D/cover.jpg");
    std::vector<std::string> tracks, names;
    EXPECT_TRUE(DriveHasAudioCD("D:"));
    EXPECT_TRUE(ListCDTracks("d", tracks));
    EXPECT_EQ(tracks, (std::vector<std::string>{R"(D:\Track01.cda)", R"(D:\Track02.cda)",
                                                R"(D:\Track10.cda)"}));
    EXPECT_TRUE(ListCDTrackNames("D", names));
    EXPECT_EQ(names, (std::vector<std::string>{"Track01", "Track02", "Track10"}));
    EXPECT_FALSE(DriveHasDVD("D"));
}

TEST_F(TestDrives, MissingDriveOrEmptyTextIsFalseAndEmpty) {
    std::vector<std::string> list{"x"};
    EXPECT_FALSE(ListCDTracks("Q", list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ListDVDFiles("", list));
    EXPECT_FALSE(DriveHasDVD(""));
    EXPECT_FALSE(DriveHasAudioCD("Q"));
}

TEST_F(TestDrives, DrivePathsOpenThroughTheDriveTable) {
    const auto track = Write("D/Track01.cda");
    const auto vob = Write("D/VIDEO_TS/VTS_01_1.VOB");
    EXPECT_EQ(LocateMediaPath(R"(D:\Track01.cda)")->file, track);
    EXPECT_EQ(LocateMediaPath(R"(d:\video_ts\vts_01_1.vob)")->file, vob);
    EXPECT_TRUE(MediaFileExists(R"(D:\Track01.cda)"));
    EXPECT_FALSE(MediaFileExists(R"(D:\Track02.cda)"));
    EXPECT_FALSE(MediaFileExists(R"(Q:\Track01.cda)"));
    EXPECT_FALSE(MediaFileExists(R"(\\srv\share\a.mp3)"));
    EXPECT_FALSE(MediaFileExists(""));
    EXPECT_TRUE(MediaFileExists(track.string()));
    EXPECT_FALSE(MediaFileExists(Root().string()));  // a folder is not a file
}

TEST_F(TestDrives, PlaylistEntriesOnADriveLetterOpenThroughTheDrive) {
    Write("D/Music/song.mp3");
    const auto playlist = Write("D/Lists/a.m3u");
    std::filesystem::resize_file(playlist, 0);
    testsupport::TempFolder lists;
    const auto file = lists.Write("a.m3u", "D:\\Music\\song.mp3\r\n");
    std::vector<std::string> entries;
    LoadPlaylistFile(file.string(), entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(MediaFileExists(entries[0]));
}

} // namespace
