// The shared catalogues: read once per run on first use, every clone a cursor over the same
// rows, and a missing or damaged file leaving the station without a library.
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

TEST_F(PlaylistObjTest, TheCatalogueIsReadOncePerRun) {
    folder.Write("video.xml", kCatalogue);
    TPlaylistObj playlists;
    platform::data::Dataset before, after;
    playlists.CloneLibrary(TPlaylistObj::Video, before);
    folder.Write("video.xml", "damaged now");
    playlists.CloneLibrary(TPlaylistObj::Video, after);
    ASSERT_TRUE(after.Active());
    EXPECT_EQ(RowCount(after), 2);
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
