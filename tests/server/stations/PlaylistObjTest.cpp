// The shared catalogues: read on first use and again when changed on disk, every clone a cursor
// over the same rows, and a missing or damaged file leaving the station without a library.
#include "AppPaths.h"
#include "ServerObjects.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

const char* const kCatalogue =
    R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="Row_ID" fieldtype="i4"/><FIELD attrname="FullPath" fieldtype="string" WIDTH="300"/>)"
    R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Row_ID="1" FullPath="/m/a.mp3"/>)"
    R"(<ROW Row_ID="2" FullPath="/m/b.mp3"/></ROWDATA></DATAPACKET>)";

class PlaylistObjTest : public ::testing::Test {
protected:
    void SetUp() override { InitAppPathsFor(folder.path()); }
    void TearDown() override { ClearAppPaths(); }
    testsupport::TempFolder folder;
};

int RowCount(platform::data::Dataset& data) {
    int rows = 0;
    for (data.First(); !data.Eof(); data.Next())
        ++rows;
    return rows;
}

TEST_F(PlaylistObjTest, ClonesTheCatalogueFoundWithoutRegardToCase) {
    folder.Write("Audio.XML", kCatalogue);
    TPlaylistObj playlists;
    platform::data::Dataset first, second;
    playlists.CloneLibrary(TPlaylistObj::Audio, first);
    playlists.CloneLibrary(TPlaylistObj::Audio, second);
    ASSERT_TRUE(first.Active());
    EXPECT_EQ(RowCount(first), 2);
    second.Next();
    EXPECT_EQ(second.FieldByName("FullPath").AsString(), "/m/b.mp3");
    EXPECT_EQ(first.FieldByName("FullPath").AsString(), "/m/b.mp3");  // own cursor: at its end
    first.First();
    EXPECT_EQ(first.FieldByName("FullPath").AsString(), "/m/a.mp3");
}

TEST_F(PlaylistObjTest, ACatalogueChangedOnDiskIsReadAgainAndADamagedOneKeepsTheRowsReadBefore) {
    folder.Write("video.xml", kCatalogue);
    TPlaylistObj playlists;
    platform::data::Dataset before, unchanged, grown, damaged;
    playlists.CloneLibrary(TPlaylistObj::Video, before);
    const auto first = playlists.LibraryVersion(TPlaylistObj::Video);
    playlists.CloneLibrary(TPlaylistObj::Video, unchanged);
    EXPECT_EQ(playlists.LibraryVersion(TPlaylistObj::Video), first) << "an unchanged file is not read again";

    std::string more = kCatalogue;
    more.insert(more.find("</ROWDATA>"), R"(<ROW Row_ID="3" FullPath="/m/c.mp3"/>)");
    folder.Write("video.xml", more);
    playlists.CloneLibrary(TPlaylistObj::Video, grown);
    EXPECT_EQ(RowCount(grown), 3);
    EXPECT_GT(playlists.LibraryVersion(TPlaylistObj::Video), first);
    EXPECT_EQ(RowCount(before), 2) << "a clone made before keeps its rows";

    const auto read = playlists.LibraryVersion(TPlaylistObj::Video);
    folder.Write("video.xml", "damaged now");
    playlists.CloneLibrary(TPlaylistObj::Video, damaged);
    ASSERT_TRUE(damaged.Active());
    EXPECT_EQ(RowCount(damaged), 3);
    EXPECT_EQ(playlists.LibraryVersion(TPlaylistObj::Video), read);
}

TEST_F(PlaylistObjTest, MissingDamagedOrUnknownLeavesTheTargetAsItWas) {
    folder.Write("audio.xml", "<not a datapacket");
    TPlaylistObj playlists;
    platform::data::Dataset target;
    playlists.CloneLibrary(TPlaylistObj::Audio, target);
    EXPECT_FALSE(target.Active());
    playlists.CloneLibrary(TPlaylistObj::Video, target);  // no video.xml
    EXPECT_FALSE(target.Active());
    playlists.CloneLibrary(7, target);
    EXPECT_FALSE(target.Active());
}

TEST_F(PlaylistObjTest, TheServersSharedObjectsStartEmptyWithTheProgramFoldersCatalogues) {
    const ServerObjects shared;
    EXPECT_EQ(shared.StationThreads.Count(), 0u);
    EXPECT_EQ(shared.Catalogues.FAudioFile, AppPaths().AppPath + "audio.xml");
    EXPECT_EQ(shared.Catalogues.FVideoFile, AppPaths().AppPath + "video.xml");
}

} // namespace
