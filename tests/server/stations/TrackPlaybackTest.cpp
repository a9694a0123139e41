/*
 * Tests how a TStationThread chooses and plays tracks. The station is started with StartStation on
 * the test's own thread, over an m3u list or over a library catalogue saved as a dataset file and
 * named through TPlaylistObj. StepTrack, PickNextTrack, OnTrackEnded, PlayRequestedFile and
 * LoadStationContent are called directly, and the renders the FakeGraph log records show which
 * file was played. List positions count from 0, while library rows count from 1 by Row_ID. The
 * ChangeLibraryStream tests route a change through ClientObject to the same thread.
 */
#include "ClientObject.h"
#include "StationThread.h"
#include "support/CaseName.h"
#include "StationTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using stationtest::FakeGraph;
using stationtest::FakeGraphFactory;
using platform::data::Dataset;
using platform::data::FieldDef;

// A station built on the test's thread (the thread itself never runs), over real files.
class TrackPlayback : public ::testing::Test {
protected:
    // Only the graphs are set here; a catalogue is added by StartLibrary when it is needed.
    void SetUp() override { runtime_.graphs = factory_; }

    // Files named f0.mp3, f1.mp3 and so on, each holding "x".
    std::vector<std::string> MakeFiles(int count) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i)
            files.push_back(folder_.Write("f" + std::to_string(i) + ".mp3", "x").string());
        return files;
    }

    // A list station over `files` (written into an m3u), started at `startIndex`.
    void StartList(const std::vector<std::string>& files, const std::string& startIndex = "0") {
        // The m3u lists absolute paths with CRLF line ends.
        std::string m3u;
        for (const auto& file : files)
            m3u += file + "\r\n";
        // Each call builds a fresh thread, releasing any earlier one.
        thread_ = std::make_shared<TStationThread>(runtime_);
        thread_->FRecord.ServerType = "Audio";
        thread_->FRecord.Playlist = folder_.Write("list.m3u", m3u).string();
        thread_->FStartIndex = startIndex;
        thread_->StartStation();
        // An ASSERT inside this helper only returns from the helper, so the calling test continues
        // even if it fails.
        ASSERT_NE(thread_->FStation, nullptr);
    }

    // A library station over rows whose FullPath are `files`.
    void StartLibrary(const std::vector<std::string>& files, bool repeatAll) {
        Dataset catalogue;
        // Row_ID is filled automatically as rows are appended, so row numbers follow the order of
        // files.
        catalogue.CreateDataSet({FieldDef::AutoIncrement("Row_ID"), FieldDef::String("FullPath", 255)});
        for (const auto& file : files) {
            catalogue.Append();
            catalogue.FieldByName("FullPath").SetString(file);
            catalogue.Post();
        }
        catalogue.SaveToFile(folder_ / "audio.xml");
        // runtime_ keeps only a raw pointer to the catalogue object. catalogues_ is declared
        // before thread_, so it is destroyed after the thread.
        catalogues_ = std::make_unique<TPlaylistObj>();
        catalogues_->FAudioFile = (folder_ / "audio.xml").string();
        runtime_.catalogues = catalogues_.get();
        thread_ = std::make_shared<TStationThread>(runtime_);
        thread_->FRecord.ServerType = "Audio";
        thread_->FFromLibrary = true;
        thread_->FRepeatAll = repeatAll;
        // A library starts at row "1", the row of the first file.
        thread_->FStartIndex = "1";
        thread_->FStartFile = files.front();
        thread_->StartStation();
        ASSERT_NE(thread_->FStation, nullptr);
        // An active library shows that the station runs in library mode rather than over a list.
        ASSERT_TRUE(thread_->FStation->FLibrary.Active());
    }

    RunningStation& Station() { return *thread_->FStation; }
    std::vector<std::string> Rendered() { return factory_->log->Rendered(); }

    testsupport::TempFolder folder_;
    std::shared_ptr<FakeGraphFactory> factory_ = std::make_shared<FakeGraphFactory>();
    StationRuntime runtime_;
    std::unique_ptr<TPlaylistObj> catalogues_;
    std::shared_ptr<TStationThread> thread_;
};

struct StepCase {
    // Number of entries, position set before the step, direction, and the position expected after
    // the step.
    int count;
    int from;
    bool forward;
    int to;
};

class ListStepTest : public TrackPlayback, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ListStepTest, StepsWrapAroundTheList) {
    const auto& c = GetParam();
    const auto files = MakeFiles(c.count);
    StartList(files);
    // Written directly, including values outside 0..count-1.
    Station().FCurrentIndex = c.from;
    EXPECT_EQ(thread_->StepTrack(c.forward), kSOk);
    EXPECT_EQ(Station().FCurrentIndex, c.to);
    EXPECT_EQ(Station().FCurrentFile, files[static_cast<std::size_t>(c.to)]);
    EXPECT_EQ(Rendered().back(), files[static_cast<std::size_t>(c.to)]);
}

// From 2 forward wraps to 0, and from 0 back wraps to 2. The out-of-range starts -4 and 7 both
// land on 0 when stepping forward, and a single entry stays at 0.
INSTANTIATE_TEST_SUITE_P(Steps, ListStepTest,
                         ::testing::Values(StepCase{3, 2, true, 0}, StepCase{3, 0, false, 2},
                                           StepCase{3, 0, true, 1}, StepCase{3, 2, false, 1},
                                           StepCase{3, -4, true, 0}, StepCase{3, 7, true, 0},
                                           StepCase{1, 0, true, 0}),
                         testsupport::NamedByIndex{});

TEST_F(TrackPlayback, ShuffleWithOneEntryChangesNothing) {
    StartList(MakeFiles(1));
    thread_->FShuffle = true;
    const auto before = Rendered();
    // With one entry there is nothing else to shuffle to, so nothing is rendered and the position
    // stays 0.
    thread_->StepTrack(true);
    EXPECT_EQ(Rendered(), before);
    EXPECT_EQ(Station().FCurrentIndex, 0);
}

TEST_F(TrackPlayback, StepWithoutActiveGraphOrFileDoesNothing) {
    StartList(MakeFiles(3));
    // With the graph marked inactive, the step leaves the position where it was.
    static_cast<FakeGraph&>(*Station().FGraph).active = false;
    thread_->StepTrack(true);
    EXPECT_EQ(Station().FCurrentIndex, 0);
}

TEST_F(TrackPlayback, ListShuffleNeverRepeatsAndReachesEveryPosition) {
    StartList(MakeFiles(4));
    thread_->FShuffle = true;
    std::set<int> seen;
    int previous = Station().FCurrentIndex;
    // Over 400 picks across four entries, no pick repeats the previous position, and all four
    // positions are reached.
    for (int i = 0; i < 400; ++i) {
        thread_->PickNextTrack();
        const int now = Station().FCurrentIndex;
        ASSERT_NE(now, previous);
        seen.insert(now);
        previous = now;
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(TrackPlayback, ListEndsNeverButStartsAgainWhateverRepeatAllSays) {
    const auto files = MakeFiles(2);
    // Starts at position 1, the last of two entries; even with RepeatAll off, the next pick wraps
    // to the first file.
    StartList(files, "1");
    thread_->FRepeatAll = false;
    EXPECT_EQ(thread_->PickNextTrack(), files[0]);
}

TEST_F(TrackPlayback, RepeatPlaysTheSameFileAgainAtItsEnd) {
    const auto files = MakeFiles(3);
    StartList(files, "1");
    thread_->FRepeat = true;
    Station().FCurrentFile = files[1];
    // With FRepeat on, the end of a track renders the current file again.
    thread_->OnTrackEnded();
    EXPECT_EQ(Rendered().back(), files[1]);
}

TEST_F(TrackPlayback, LibraryRepeatPlaysTheSameRowAgain) {
    const auto files = MakeFiles(3);
    StartLibrary(files, false);
    thread_->FRepeat = true;
    // The library plays row 1 again rather than moving to row 2.
    thread_->OnTrackEnded();
    EXPECT_EQ(Rendered().back(), files[0]);
}

TEST_F(TrackPlayback, LibraryShuffleOfTwoRowsAlwaysMovesToTheOther) {
    const auto files = MakeFiles(2);
    StartLibrary(files, false);
    thread_->FShuffle = true;
    std::string previous = Station().FCurrentFile;
    // With two rows, each shuffled pick must be the other row.
    for (int i = 0; i < 20; ++i) {
        const auto next = thread_->PickNextTrack();
        ASSERT_NE(next, previous);
        previous = next;
    }
}

TEST_F(TrackPlayback, LibraryWithoutRepeatAllStopsAfterTheLastRow) {
    const auto files = MakeFiles(2);
    StartLibrary(files, false);
    // From row 1, the first pick gives row 2 and the next gives an empty name. After that,
    // OnTrackEnded renders nothing.
    EXPECT_EQ(thread_->PickNextTrack(), files[1]);
    EXPECT_EQ(thread_->PickNextTrack(), "");
    const auto before = Rendered();
    thread_->OnTrackEnded();
    EXPECT_EQ(Rendered(), before);
}

TEST_F(TrackPlayback, LibraryWithRepeatAllContinuesWithTheFirstRow) {
    const auto files = MakeFiles(2);
    StartLibrary(files, true);
    EXPECT_EQ(thread_->PickNextTrack(), files[1]);
    // With RepeatAll on, row 1 follows row 2, and the position becomes 1 again.
    EXPECT_EQ(thread_->PickNextTrack(), files[0]);
    EXPECT_EQ(Station().FCurrentIndex, 1);
}

TEST_F(TrackPlayback, LibraryStepsWrapBothWays) {
    const auto files = MakeFiles(3);
    StartLibrary(files, false);
    // Back from row 1 wraps to the last row, files[2]; forward from there wraps to the first row,
    // which is row 1.
    thread_->StepTrack(false);
    EXPECT_EQ(Station().FCurrentFile, files[2]);
    thread_->StepTrack(true);
    EXPECT_EQ(Station().FCurrentFile, files[0]);
    EXPECT_EQ(Station().FCurrentIndex, 1);
}

// The audio catalogue rewritten on disk as another program would, its rows numbered as given.
void RewriteCatalogue(const std::filesystem::path& file, const std::vector<std::pair<int, std::string>>& rows) {
    // Writes the dataset XML directly, so the Row_IDs are exactly those given rather than assigned
    // in append order. The file is truncated and rewritten whole.
    std::string xml = R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                      R"(<FIELD attrname="Row_ID" fieldtype="i4"/><FIELD attrname="FullPath" fieldtype="string" WIDTH="255"/>)"
                      R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)";
    for (const auto& [id, path] : rows)
        xml += "<ROW Row_ID=\"" + std::to_string(id) + "\" FullPath=\"" + path + "\"/>";
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the next check reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << xml << "</ROWDATA></DATAPACKET>";
}

// Rows added to the catalogue while a library stream plays, then rows removed and the rest
// renumbered: a start row, Next, Prior, the move at a song's end and Now Playing all follow
// the catalogue as it now stands, by Row_ID.
TEST_F(TrackPlayback, ALibraryStreamFollowsItsCatalogueChangedOnDisk) {
    // The library starts over the first five files with RepeatAll on.
    const auto files = MakeFiles(8);
    StartLibrary({files.begin(), files.begin() + 5}, true);
    ASSERT_EQ(thread_->NowPlayingRow(), 1);

    // Three more rows, 6 to 8, appear on disk while row 1 plays.
    RewriteCatalogue(folder_ / "audio.xml",
                     {{1, files[0]}, {2, files[1]}, {3, files[2]}, {4, files[3]}, {5, files[4]},
                      {6, files[5]}, {7, files[6]}, {8, files[7]}});
    // A page of a new session asks for row 7, as its catalogue numbers it.
    thread_->FStartIndex = "7";
    // Set without the lock because this thread never runs; the following load reads the eight-row
    // catalogue.
    thread_->FRequestedFile = files[6];
    ASSERT_EQ(thread_->LoadStationContent(), kSOk);
    thread_->PlayRequestedFile();
    EXPECT_EQ(thread_->NowPlayingRow(), 7);
    EXPECT_EQ(thread_->StepTrack(true), kSOk);
    EXPECT_EQ(Station().FCurrentFile, files[7]);
    EXPECT_EQ(thread_->NowPlayingRow(), 8);
    EXPECT_EQ(thread_->PickNextTrack(), files[0]) << "after the last row the first follows";

    // The rows of files[0..2] removed and the rest renumbered from 1 while files[3] plays.
    thread_->StepTrack(true);  // files[1], row 2
    thread_->StepTrack(true);  // files[2], row 3
    thread_->StepTrack(true);  // files[3], row 4
    ASSERT_EQ(Station().FCurrentFile, files[3]);
    RewriteCatalogue(folder_ / "audio.xml",
                     {{1, files[3]}, {2, files[4]}, {3, files[5]}, {4, files[6]}, {5, files[7]}});
    EXPECT_EQ(thread_->NowPlayingRow(), 1) << "the song playing keeps its place under its new number";
    EXPECT_EQ(thread_->StepTrack(true), kSOk);
    EXPECT_EQ(Station().FCurrentFile, files[4]);
    EXPECT_EQ(thread_->NowPlayingRow(), 2);
    // The end of files[4], now row 2, moves to row 3 of the renumbered catalogue, which is
    // files[5].
    thread_->OnTrackEnded();
    EXPECT_EQ(Rendered().back(), files[5]);
    EXPECT_EQ(thread_->NowPlayingRow(), 3);
    EXPECT_EQ(thread_->StepTrack(false), kSOk);
    EXPECT_EQ(Station().FCurrentFile, files[4]);
}

TEST_F(TrackPlayback, AllFilesMissingEndsAfter5001PicksWithTheGraphStopped) {
    // Neither listed file exists. OnTrackEnded keeps picking without rendering anything, and the
    // graph log's profileCalls counter, reset just before, stops at exactly 5001.
    StartList({(folder_ / "gone1.mp3").string(), (folder_ / "gone2.mp3").string()});
    Station().FCurrentFile = (folder_ / "gone1.mp3").string();
    factory_->log->profileCalls = 0;
    thread_->OnTrackEnded();
    EXPECT_EQ(factory_->log->profileCalls, 5001);
    EXPECT_TRUE(Rendered().empty());
}

TEST_F(TrackPlayback, UnreadableFilesAreSkipped) {
    const auto files = MakeFiles(3);
    // The prepare hook marks files[1] unreadable in every graph built, so the end of files[0]
    // skips it and renders files[2].
    factory_->prepare = [&](FakeGraph& graph) { graph.unreadable = {files[1]}; };
    StartList(files);
    thread_->OnTrackEnded();
    EXPECT_EQ(Rendered().back(), files[2]);
}

TEST_F(TrackPlayback, NonNumericStartIndexLoadsTheListButKeepsThePosition) {
    const auto files = MakeFiles(3);
    StartList(files, "2");
    {
        // Written under the lock, with the list emptied, so that the reload can be seen to refill
        // it.
        std::lock_guard lock(thread_->Mutex());
        thread_->FStartIndex = "two";
        Station().FFiles.clear();
    }
    // The list is reloaded even though the result is kEFail, and the position keeps its earlier
    // value of 2 because "two" is not a number.
    EXPECT_EQ(thread_->LoadStationContent(), kEFail);
    EXPECT_EQ(Station().FFiles, files);
    EXPECT_EQ(Station().FCurrentIndex, 2);
}

TEST_F(TrackPlayback, RequestedFilePlaysAndAMissingOneChangesNothing) {
    const auto files = MakeFiles(2);
    StartList(files);
    thread_->FRequestedFile = (folder_ / "missing.mp3").string();
    // A missing requested file leaves the current file unchanged, while an existing one is
    // rendered.
    thread_->PlayRequestedFile();
    EXPECT_EQ(Station().FCurrentFile, files[0]);
    thread_->FRequestedFile = files[1];
    thread_->PlayRequestedFile();
    EXPECT_EQ(Rendered().back(), files[1]);
}

TEST_F(TrackPlayback, LibraryFilterAndOrderLimitTheSelection) {
    const auto files = MakeFiles(3);
    StartLibrary(files, false);
    {
        std::lock_guard lock(thread_->Mutex());
        // A case-ignoring filter on "F1" leaves one row. FCurrentIndex still takes the start index
        // 2.
        thread_->FLibraryFilter = platform::data::Filter::Contains("FullPath", "F1", platform::data::Case::Ignore);
        thread_->FStartIndex = "2";
    }
    ASSERT_EQ(thread_->LoadStationContent(), kSOk);
    EXPECT_EQ(Station().FLibrary.RecordCount(), 1);
    EXPECT_EQ(Station().FCurrentIndex, 2);
    {
        std::lock_guard lock(thread_->Mutex());
        thread_->FLibraryFilter.reset();
        // With the filter cleared and the rows ordered by FullPath, all three rows return.
        thread_->FLibraryIndexFields = "FullPath";
        thread_->FStartIndex = "1";
    }
    ASSERT_EQ(thread_->LoadStationContent(), kSOk);
    EXPECT_EQ(Station().FLibrary.RecordCount(), 3);
}

// The page moves the stream to a selection that cannot be loaded (here an order on a field the
// catalogue lacks): the load reports it in its result, and the stream is still asked to play
// the chosen file.
TEST_F(TrackPlayback, ChangeLibraryStreamWhoseSelectionFailsToLoadStillAsksToPlay) {
    const auto files = MakeFiles(2);
    StartLibrary(files, false);
    // Ordering by a field the catalogue lacks makes the load fail.
    thread_->FLibraryIndexFields = "NoSuchField";
    ASSERT_EQ(thread_->LoadStationContent(), kEFail) << "the selection must fail to load";
    ClientObject entry;
    entry.FStationThread = thread_;
    // Cleared first, so that the true seen afterwards comes from ChangeLibraryStream.
    thread_->FPlayRequest = false;
    // Returns 0 even though the same selection returned kEFail from LoadStationContent, and it
    // still sets the play request, library mode, the start file and the current file.
    EXPECT_EQ(entry.ChangeLibraryStream("Audio", files[1], std::nullopt, "NoSuchField", "2"), 0);
    EXPECT_TRUE(thread_->FPlayRequest);
    EXPECT_TRUE(thread_->FFromLibrary);
    EXPECT_EQ(thread_->FStartFile, files[1]);
    EXPECT_EQ(Station().FCurrentFile, files[1]);
}

// Without a running station there is nothing to change: the error is the result.
TEST_F(TrackPlayback, ChangeLibraryStreamWithoutAStationFails) {
    ClientObject entry;
    // With no thread there is nothing to change, and a thread whose station was never started
    // fails the same way without setting a play request.
    EXPECT_EQ(entry.ChangeLibraryStream("Audio", "", std::nullopt, "", "1"), kEFail);
    entry.FStationThread = std::make_shared<TStationThread>(runtime_);
    EXPECT_EQ(entry.ChangeLibraryStream("Audio", "", std::nullopt, "", "1"), kEFail);
    EXPECT_FALSE(entry.FStationThread->FPlayRequest);
}

} // namespace
