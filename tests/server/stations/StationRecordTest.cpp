/*
 * Tests for the station table and the routines that start stations from it. The Device.xml
 * template from the templates folder given at build time is loaded by DeviceTemplate and checked
 * for its fields and for the IDs it gives new rows. ReadStationRow is checked for copying a row
 * into a record, including which of two columns fills VideoIn and how long texts are cut. The
 * StartRoutines fixture uses a fake graph factory and a thread list, and checks what record and
 * start file each started thread holds. Every thread is stopped and joined in TearDown.
 */
#include "StationRecord.h"
#include "StationStart.h"
#include "StationTestSupport.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using platform::data::Dataset;

Dataset DeviceTemplate() {
    Dataset table;
    // Each call loads a fresh copy of the template, so one test's rows never reach another.
    table.LoadFromFile(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "Device.xml");
    return table;
}

TEST(DeviceTemplate, HasTheStationFieldsAndNoRowsAndIdsFrom49) {
    auto table = DeviceTemplate();
    // The template has 23 fields and no rows.
    ASSERT_EQ(table.FieldCount(), 23u);
    EXPECT_EQ(table.RecordCount(), 0);
    for (int i = 0; i < 2; ++i) {
        table.Append();
        table.FieldByName("StationName").SetString("S" + std::to_string(i));
        // StationName is the only field set; the IDs come from the table itself.
        table.Post();
    }
    testsupport::TempFolder folder;
    table.SaveToFile(folder / "Device.xml");
    Dataset reread;
    reread.LoadFromFile(folder / "Device.xml");
    reread.First();
    // After saving and reloading, the two rows are expected to hold StationID 49 and 50.
    EXPECT_EQ(reread.FieldByName("StationID").AsInteger(), 49);
    reread.Next();
    EXPECT_EQ(reread.FieldByName("StationID").AsInteger(), 50);
}

// Each case names its test and gives the four texts written into a row, then the name, VideoIn and
// TVInput expected in the record.
struct RowCase {
    const char* name;
    std::string stationName, videoIn, deviceName, tvInput;
    std::string expectedName, expectedVideoIn, expectedTVInput;
};

class RowCopyTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowCopyTest, CopiesTheRowIntoTheRecord) {
    const auto& c = GetParam();
    auto table = DeviceTemplate();
    table.Append();
    table.FieldByName("StationName").SetString(c.stationName);
    table.FieldByName("ServerType").SetString("Camera");
    table.FieldByName("Port").SetInteger(8081);
    table.FieldByName("DeviceIndex").SetInteger(2);
    table.FieldByName("MaxUsers").SetInteger(5);
    table.FieldByName("Active").SetBoolean(true);
    table.FieldByName("Drive").SetString("D:");
    table.FieldByName("VideoIn").SetString(c.videoIn);
    table.FieldByName("DeviceName").SetString(c.deviceName);
    table.FieldByName("TVInput").SetString(c.tvInput);
    table.Post();
    // A single fresh row in this template is expected to get StationID 49, as in the template test
    // above.
    const auto record = ReadStationRow(table, TStationRowKind::Device);
    EXPECT_EQ(record.StationID, 49);
    EXPECT_EQ(record.StationName, c.expectedName);
    EXPECT_EQ(record.ServerType, "Camera");
    EXPECT_EQ(record.Port, 8081);
    EXPECT_EQ(record.DeviceIndex, 2);
    EXPECT_EQ(record.MaxUsers, 5);
    EXPECT_TRUE(record.Active);
    EXPECT_EQ(record.Drive, "D:");
    EXPECT_EQ(record.VideoIn, c.expectedVideoIn);
    EXPECT_EQ(record.TVInput, c.expectedTVInput);
    // Fields never set are null: 0, false and "".
    EXPECT_EQ(record.TVStation, 0);
    EXPECT_FALSE(record.MuteLineIn);
    EXPECT_EQ(record.Playlist, "");
    EXPECT_EQ(record.AudioIn, "");
}

// WidthsCut shows the limits: a 60-character name becomes 50 and a 25-character TVInput becomes
// 20. In the last case, 49 characters plus two two-byte sequences keep only one sequence, so the
// 50 limit counts characters, not bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowCopyTest,
    ::testing::Values(
        RowCase{"VideoInWins", "Cam", "Cam A", "Cam B", "S Video", "Cam", "Cam A", "S Video"},
        RowCase{"DeviceNameStandsIn", "Cam", "", "Cam B", "", "Cam", "Cam B", ""},
        RowCase{"WidthsCut", std::string(60, 'n'), "V", "", std::string(25, 't'),
                std::string(50, 'n'), "V", std::string(20, 't')},
        RowCase{"CutsCharactersNotBytes", std::string(49, 'n') + "\xC3\xA9\xC3\xA9", "V", "", "",
                std::string(49, 'n') + "\xC3\xA9", "V", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Start routines: the thread reaches the list with the row's record, and builds on its first pass.
class StartRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        factory_ = std::make_shared<stationtest::FakeGraphFactory>();
        runtime_.graphs = factory_;
        // The fake factory is shared with the runtime so graphs built by started threads are
        // fakes.
        runtime_.timings = {std::chrono::milliseconds(5), std::chrono::milliseconds(1)};
        table_ = DeviceTemplate();
        table_.Append();
        // The row describes a CD station on device 3. Tests check which of these values a start
        // routine keeps or replaces.
        table_.FieldByName("StationName").SetString("Disc");
        table_.FieldByName("ServerType").SetString("CD");
        table_.FieldByName("DeviceIndex").SetInteger(3);
        table_.Post();
    }
    // Every test must leave no thread still running; StopAndJoinAll must return 0 within five
    // seconds.
    void TearDown() override { EXPECT_EQ(list_.StopAndJoinAll(std::chrono::seconds(5)), 0u); }

    TStationThread& Thread(std::size_t i) {
        // Takes a snapshot of the list, so the index is checked against the threads present at
        // that moment.
        return static_cast<TStationThread&>(*list_.Snapshot().at(i));
    }

    std::shared_ptr<stationtest::FakeGraphFactory> factory_;
    StationRuntime runtime_;
    StationThreadList list_;
    Dataset table_;
};

TEST_F(StartRoutines, DiscStationTakesTheGivenTypeAndStartFileButNotTheDeviceIndex) {
    // The disc routine replaces the row's server type with the given one and stores the start
    // file. It leaves DeviceIndex at 0 instead of the row's 3.
    EXPECT_EQ(StartDiscStation(table_, "DVD", "D:\\x.vob", list_, runtime_), 0);
    ASSERT_EQ(list_.Count(), 1u);
    auto& thread = Thread(0);
    // The thread is already running, so its fields are read under its mutex.
    std::lock_guard lock(thread.Mutex());
    EXPECT_EQ(thread.FRecord.ServerType, "DVD");
    EXPECT_EQ(thread.FRecord.DeviceIndex, 0);
    EXPECT_EQ(thread.FStartFile, "D:\\x.vob");
    EXPECT_FALSE(thread.FFromLibrary);
}

TEST_F(StartRoutines, SameRowTwiceGivesTwoThreadsWithTheSameId) {
    // Starting the same row twice is not refused: both threads carry the same StationID.
    StartDeviceStation(table_, list_, runtime_);
    StartDeviceStation(table_, list_, runtime_);
    ASSERT_EQ(list_.Count(), 2u);
    EXPECT_EQ(Thread(0).FRecord.StationID, Thread(1).FRecord.StationID);
    EXPECT_EQ(Thread(0).FRecord.DeviceIndex, 3);
}

TEST_F(StartRoutines, UnreadableRowStartsNoThread) {
    Dataset old;
    // A table with only two columns cannot be read as a station row, so neither start routine adds
    // a thread.
    old.CreateDataSet({platform::data::FieldDef::Integer("StationID"),
                       platform::data::FieldDef::String("StationName", 75)});
    old.Append();
    old.FieldByName("StationName").SetString("Old");
    old.Post();
    EXPECT_EQ(StartDeviceStation(old, list_, runtime_), 0);
    EXPECT_EQ(StartDiscStation(old, "CD", "", list_, runtime_), 0);
    EXPECT_EQ(list_.Count(), 0u);
}

} // namespace
