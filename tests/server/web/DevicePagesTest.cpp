// The TV, camera and DVD/CD pages over HTTP on stations with fake graphs: rows from
// Device.xml, power sequences, input changes, disc tracks, pop-up pages and access rights.
#include "DevicePagesFixture.h"

#include "StationStart.h"

#include <thread>

using namespace devicetest;
using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

bool HasGraph(TStationThread& thread) {
    std::lock_guard lock(thread.Mutex());
    return thread.FStation && thread.FStation->FGraph;
}

const std::string kTVRegion = "RegionMain.RegionTV.";
const std::string kTVGrid = "RegionMain.RegionTV.dbgTVGrid";
const std::string kCamRegion = "RegionMain.RegionCam.";
const std::string kDiscRegion = "RegionMain.iwRegionCam.";
const std::string kDiscGrid = "RegionMain.iwRegionCam.RegionDVDGrid.dbgDVDCD";
const std::string kTracksGrid = "RegionMain.iwRegionCam.dbgTracks";

std::string Id(int offset) {
    return std::to_string(kFirstStationId + offset);
}

class DevicePages : public DevicePageTest {
protected:
    void SetUp() override {
        DevicePageTest::SetUp();
        graphs->videoDevices = {{"Test Video Source", "video"}};
        graphs->audioDevices = {{"Test Audio Source", "audio"}};
        graphs->prepare = [this](stationtest::FakeGraph& graph) {
            graph.tuner = &tuner;
            graph.videoCrossbar = &crossbar;
        };
        crossbar.inputs = {{PhysConn_Video_Tuner, 2}, {PhysConn_Video_SVideo}, {PhysConn_Audio_Tuner, 0},
                           {PhysConn_Audio_Line}};
        std::filesystem::create_directories(folder / "drives/D");
        std::filesystem::create_directories(folder / "drives/E/VIDEO_TS");
        std::filesystem::create_directories(folder / "drives/F");
        folder.Write("drives/D/Track01.cda", "1");
        folder.Write("drives/D/Track02.cda", "2");
        folder.Write("drives/E/VIDEO_TS/VTS_01_1.VOB", "v");
        ::setenv("HALVIK_TEST_DRIVES", (folder / "drives").c_str(), 1);
        StartWith(
            {
                {.name = "Living Room", .type = "TV Tuner", .port = 7001, .tvInput = "s video",
                 .customProfile = R"(C:\Profiles\my.prx)"},                                   // +0
                {.name = "Bedroom", .type = "TV Tuner", .tvInput = "Antenna"},               // +1
                {.name = "Attic", .type = "TV Tuner", .port = 7003, .active = false},        // +2
                {.name = "Door Cam", .type = "Camera", .port = 7004, .profile = "CamProfile"},  // +3
                {.name = "CD Drive", .type = "CD", .port = 7005, .drive = "D:"},             // +4
                {.name = "DVD Drive", .type = "CD", .port = 7006, .drive = "E:"},            // +5
                {.name = "Line In", .type = "SC", .port = 7007, .drive = "SC"},              // +6
                {.name = "Hard Disk", .type = "CD", .port = 7008, .drive = "C:"},            // +7
                {.name = "Empty Drive", .type = "CD", .port = 7009, .drive = "F:"},          // +8
            },
            // User ids 1001, 1002 and 1003.
            {{.name = "tv", .password = "pw", .access = {"TVAccess"}},
             {.name = "cam", .password = "pw", .access = {"CameraAccess"}},
             {.name = "disc", .password = "pw", .access = {"DVDAccess"}}});
    }
    void TearDown() override {
        DevicePageTest::TearDown();
        ::unsetenv("HALVIK_TEST_DRIVES");
    }

    stationtest::FakeTuner tuner;
    stationtest::FakeCrossbar crossbar;
};

TEST_F(DevicePages, TVPageListsTheActiveTunerRowsWithInputsAddressesAndPopups) {
    auto browser = SignedIn("tv", "pw");
    const std::string& page = browser->Page();
    EXPECT_TRUE(browser->Shows("Living Room"));
    EXPECT_TRUE(browser->Shows("Bedroom"));
    EXPECT_FALSE(browser->Shows("Attic")) << "an inactive row is listed";
    EXPECT_FALSE(browser->Shows("Door Cam")) << "a camera is listed";
    EXPECT_TRUE(browser->Shows(":7001</a>"));
    EXPECT_TRUE(browser->Shows("my.prx"));
    // The input stored in lower case selects its entry; an unknown one selects none.
    EXPECT_EQ(SelectedOption(page, ControlPath(page, kTVRegion + "TVinputcombo" + Id(0))), "1");
    EXPECT_EQ(SelectedOption(page, ControlPath(page, kTVRegion + "TVinputcombo" + Id(1))), "-1");
    EXPECT_EQ(PictureOf(page, kTVRegion + "TVPower" + Id(0)), "activate.gif");
    // The pop-up page of user 1001 and the first station.
    EXPECT_TRUE(browser->Shows("/files/$TV1001" + Id(0) + ".htm"));
    EXPECT_NE(ReadFile("Files/$TV1001" + Id(0) + ".htm").find(":7001"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "Files" / ("$TV1001" + Id(1) + ".htm")));
}

TEST_F(DevicePages, TVPowerStartsStopsAndStartsTheSameThreadAgain) {
    auto browser = SignedIn("tv", "pw");
    const std::string power = kTVRegion + "TVPower" + Id(0);
    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "deactivate.gif");
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId) && HasGraph(*Thread(kFirstStationId)); }));
    const auto thread = Thread(kFirstStationId);
    EXPECT_EQ(thread->FRecord.ServerType, "TV Tuner");

    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "activate.gif");
    EXPECT_TRUE(Eventually([&] { return !HasGraph(*thread); })) << "the station did not stop";

    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "deactivate.gif");
    EXPECT_TRUE(Eventually([&] { return HasGraph(*thread); }));
    EXPECT_EQ(Thread(kFirstStationId), thread);
    EXPECT_EQ(ThreadCount(), 1u);
    EXPECT_EQ(graphs->captureGraphs, 2);
}

TEST_F(DevicePages, AStationThatFailsToStartShowsAsStoppedOnTheNextRender) {
    graphs->videoDevices.clear();
    graphs->audioDevices.clear();
    auto browser = SignedIn("tv", "pw");
    const std::string power = kTVRegion + "TVPower" + Id(0);
    ASSERT_EQ(browser->Click(power), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId) && Thread(kFirstStationId)->FStopped; }));
    ASSERT_EQ(browser->Click(kTVGrid, "1,1"), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "activate.gif");
    // Power on again builds the station again, now that its devices are there.
    graphs->videoDevices = {{"Test Video Source", "video"}};
    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_TRUE(Eventually([&] { return HasGraph(*Thread(kFirstStationId)); }));
    EXPECT_EQ(ThreadCount(), 1u);
}

TEST_F(DevicePages, InputChangeIsSavedAndRoutesTheRunningCard) {
    auto browser = SignedIn("tv", "pw");
    ASSERT_EQ(browser->Click(kTVRegion + "TVPower" + Id(0)), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId) && Thread(kFirstStationId)->FHasTuner; }));
    const auto thread = Thread(kFirstStationId);
    crossbar.routed.clear();  // (the build routed it once)

    const std::string list = ControlPath(browser->Page(), kTVRegion + "TVinputcombo" + Id(0));
    ASSERT_EQ(browser->Click(list, "", {{list, "2"}}), 200);
    EXPECT_EQ(StoredTVInput(folder / "Device.xml", kFirstStationId), "Composit");
    {
        std::lock_guard lock(thread->Mutex());
        EXPECT_EQ(thread->FRecord.TVInput, "Composit");
    }
    // Line audio (input 3) went to an output.
    ASSERT_FALSE(crossbar.routed.empty());
    EXPECT_EQ(crossbar.routed.front().second, 3);
    EXPECT_EQ(SelectedOption(browser->Page(), list), "2");

    // A station without a thread: only the file changes.
    const std::string other = ControlPath(browser->Page(), kTVRegion + "TVinputcombo" + Id(1));
    ASSERT_EQ(browser->Click(other, "", {{other, "0"}}), 200);
    EXPECT_EQ(StoredTVInput(folder / "Device.xml", kFirstStationId + 1), "TV Tuner");
    EXPECT_EQ(ThreadCount(), 1u);
}

TEST_F(DevicePages, AStationStartsWithTheInputSavedByAnotherSession) {
    auto starter = SignedIn("tv", "pw");
    auto changer = SignedIn("tv", "pw");
    const std::string list = ControlPath(changer->Page(), kTVRegion + "TVinputcombo" + Id(0));
    ASSERT_EQ(changer->Click(list, "", {{list, "0"}}), 200);
    ASSERT_EQ(starter->Click(kTVRegion + "TVPower" + Id(0)), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId) != nullptr; }));
    const auto thread = Thread(kFirstStationId);
    std::lock_guard lock(thread->Mutex());
    EXPECT_EQ(thread->FRecord.TVInput, "TV Tuner");
}

TEST_F(DevicePages, TwoSessionsChangingInputsAtOnceKeepBothChanges) {
    auto first = SignedIn("tv", "pw");
    auto second = SignedIn("tv", "pw");
    const std::string a = ControlPath(first->Page(), kTVRegion + "TVinputcombo" + Id(0));
    const std::string b = ControlPath(second->Page(), kTVRegion + "TVinputcombo" + Id(1));
    std::thread other([&] {
        for (int i = 0; i < 15; ++i)
            second->Click(b, "", {{b, std::to_string(i % 3)}});
    });
    for (int i = 0; i < 15; ++i)
        first->Click(a, "", {{a, std::to_string((i + 1) % 3)}});
    other.join();
    // The last choices: (14 + 1) % 3 = 0 and 14 % 3 = 2.
    EXPECT_EQ(StoredTVInput(folder / "Device.xml", kFirstStationId), "TV Tuner");
    EXPECT_EQ(StoredTVInput(folder / "Device.xml", kFirstStationId + 1), "Composit");
}

TEST_F(DevicePages, CameraPowerHaltsAndRunsTheSameStation) {
    auto browser = SignedIn("cam", "pw");
    EXPECT_TRUE(browser->Shows("Door Cam"));
    EXPECT_FALSE(browser->Shows("Living Room"));
    EXPECT_TRUE(browser->Shows("CamProfile"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Files" / ("$CAM1002" + Id(3) + ".htm")));
    const std::string power = kCamRegion + "CamPower" + Id(3);
    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "deactivate.gif");
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId + 3) && HasGraph(*Thread(kFirstStationId + 3)); }));
    const auto thread = Thread(kFirstStationId + 3);

    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_EQ(PictureOf(browser->Page(), power), "activate.gif");
    EXPECT_TRUE(Eventually([&] {
        const auto calls = graphs->log->Calls();
        return std::find(calls.begin(), calls.end(), "stop") != calls.end();
    }));
    EXPECT_TRUE(HasGraph(*thread)) << "a camera station stays when its graph halts";

    ASSERT_EQ(browser->Click(power), 200);
    EXPECT_TRUE(Eventually([&] {
        const auto calls = graphs->log->Calls();
        return std::count(calls.begin(), calls.end(), "run") >= 1;
    }));
    EXPECT_EQ(ThreadCount(), 1u);
    EXPECT_EQ(graphs->captureGraphs, 1);
}

TEST_F(DevicePages, DiscPageListsDrivesByDiscKind) {
    auto browser = SignedIn("disc", "pw");
    const std::string& page = browser->Page();
    EXPECT_TRUE(browser->Shows("Audio CD (D)"));
    EXPECT_TRUE(browser->Shows("DVD (E)"));
    EXPECT_TRUE(browser->Shows("Empty Drive (F)"));
    EXPECT_TRUE(browser->Shows("Line In"));
    EXPECT_TRUE(browser->Shows("Hard Disk"));
    EXPECT_EQ(PictureOf(page, kDiscRegion + "DVDCDStatus" + Id(4)), "play.gif");
    EXPECT_EQ(PictureOf(page, kDiscRegion + "DVDCDStatus" + Id(6)), "play.gif");
    // A drive that is no disc drive is listed without controls.
    EXPECT_EQ(PictureOf(page, kDiscRegion + "DVDCDStatus" + Id(7)), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "Files" / ("$DVDCD1003" + Id(4) + ".htm")));
    EXPECT_FALSE(browser->Shows("Track01"));
}

TEST_F(DevicePages, ChosenCDTracksStartAndChangeTheDriveStation) {
    auto browser = SignedIn("disc", "pw");
    ASSERT_EQ(browser->Click(kDiscGrid, "1,1"), 200);  // the CD drive's name
    ASSERT_TRUE(browser->Shows("Track01"));
    ASSERT_TRUE(browser->Shows("Track02"));
    // A track that was never listed: nothing starts.
    ASSERT_EQ(browser->Click(kTracksGrid, "0,9"), 200);
    EXPECT_EQ(ThreadCount(), 0u);

    ASSERT_EQ(browser->Click(kTracksGrid, "0,2"), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId + 4) != nullptr; }));
    const auto thread = Thread(kFirstStationId + 4);
    EXPECT_EQ(thread->FRecord.ServerType, "CD");
    EXPECT_EQ(PictureOf(browser->Page(), kDiscRegion + "DVDCDStatus" + Id(4)), "stop.gif");
    ASSERT_TRUE(Eventually([&] { return !graphs->log->Rendered().empty(); }));
    EXPECT_EQ(graphs->log->Rendered().front(), R"(D:\Track02.CDA)");

    ASSERT_EQ(browser->Click(kTracksGrid, "0,1"), 200);
    EXPECT_TRUE(Eventually([&] { return graphs->log->Rendered().back() == R"(D:\Track01.CDA)"; }));
    EXPECT_EQ(ThreadCount(), 1u);

    // The transport pictures act on the shown drive's station.
    const auto played = graphs->log->Rendered().size();
    ASSERT_EQ(browser->Click(kDiscRegion + "imgfNext"), 200);
    EXPECT_TRUE(Eventually([&] { return graphs->log->Rendered().size() > played; }));
    EXPECT_EQ(graphs->log->Rendered().back(), R"(D:\Track02.cda)");

    // The status picture halts the graph; the station stays.
    ASSERT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + Id(4)), 200);
    EXPECT_EQ(PictureOf(browser->Page(), kDiscRegion + "DVDCDStatus" + Id(4)), "play.gif");
    EXPECT_TRUE(Eventually([&] { return graphs->log->Calls().back() == "stop"; }));
    EXPECT_TRUE(HasGraph(*thread));
}

TEST_F(DevicePages, StatusPicturesStartDVDAndDeviceStationsByTheirDrive) {
    auto browser = SignedIn("disc", "pw");
    ASSERT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + Id(5)), 200);
    ASSERT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + Id(6)), 200);
    ASSERT_TRUE(Eventually([&] { return Thread(kFirstStationId + 5) && Thread(kFirstStationId + 6); }));
    EXPECT_EQ(Thread(kFirstStationId + 5)->FRecord.ServerType, "DVD");
    EXPECT_EQ(Thread(kFirstStationId + 6)->FRecord.ServerType, "SC");
    // An empty drive starts nothing.
    ASSERT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + Id(8)), 200);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Thread(kFirstStationId + 8), nullptr);
    EXPECT_EQ(ThreadCount(), 2u);
}

TEST_F(DevicePages, AUserWithoutTheRightGetsNoDeviceControlByPosting) {
    auto browser = SignedIn("cam", "pw");
    EXPECT_EQ(browser->Menu("TV Tuner"), -2);
    EXPECT_EQ(browser->Click(kTVRegion + "TVPower" + Id(0)), 200);
    EXPECT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + Id(4)), 200);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ThreadCount(), 0u);
}

TEST_F(DevicePages, SessionsStartingOneStationAtOnceMakeOneThread) {
    std::vector<std::thread> starters;
    for (int i = 0; i < 12; ++i) {
        starters.emplace_back([&] {
            platform::data::Dataset table;
            table.LoadFromFile(folder / "Device.xml");
            ASSERT_TRUE(table.Locate("StationID", Id(0)));
            const auto match = [](const TStationRecord& record) { return record.StationID == kFirstStationId; };
            if (auto running = FindOrStartDeviceStation(table, match, objects->StationThreads, objects->Runtime()))
                running->RequestPower(true);
        });
    }
    for (auto& starter : starters)
        starter.join();
    EXPECT_EQ(ThreadCount(), 1u);
    EXPECT_TRUE(Eventually([&] { return HasGraph(*Thread(kFirstStationId)); }));
}

// The station side of the TV page's tune and input change, with and without a tuner.
TEST(StationTuning, TuneAndRouteActOnlyOnACardThatHasThem) {
    struct Case {
        bool station;
        bool tuner;
        std::vector<std::int32_t> tuned;
    };
    for (const Case& c : {Case{true, true, {7}}, Case{true, false, {}}, Case{false, false, {}}}) {
        auto log = std::make_shared<stationtest::GraphLog>();
        stationtest::FakeTuner tuner;
        stationtest::FakeCrossbar crossbar;
        crossbar.inputs = {{PhysConn_Audio_Tuner}, {PhysConn_Audio_Line}};
        TStationThread thread(StationRuntime{});
        if (c.station) {
            thread.FStation = std::make_unique<RunningStation>();
            auto graph = std::make_unique<stationtest::FakeGraph>(log);
            graph->tuner = c.tuner ? &tuner : nullptr;
            graph->videoCrossbar = &crossbar;
            thread.FStation->FGraph = std::move(graph);
        }
        thread.TuneChannel(7);
        thread.RouteTVInput("S Video");
        EXPECT_EQ(tuner.tuned, c.tuned);
        EXPECT_EQ(thread.FRecord.TVStation, 7);
        EXPECT_EQ(thread.FRecord.TVInput, "S Video");
        EXPECT_EQ(crossbar.routed.size(), c.station ? 1u : 0u);
        thread.FStation.reset();
    }
}

} // namespace
