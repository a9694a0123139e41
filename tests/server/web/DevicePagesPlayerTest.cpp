// The device pages' stations on the real writer, played by ffprobe over mmsh:// on loopback:
// a TV and a camera station powered from their pages on the test devices, a CD track and a
// DVD title from test drives, and many sessions powering one station on and off at once
// while a player is connected.
#include "DevicePagesFixture.h"

#include "PlayerTools.h"
#include "StationGraphWriter.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

#include <csignal>
#include <random>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace devicetest;
using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

std::size_t ProcessThreads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

const std::string kTVPower = "RegionMain.RegionTV.TVPower";
const std::string kCamPower = "RegionMain.RegionCam.CamPower";
const std::string kDiscRegion = "RegionMain.iwRegionCam.";

class DevicePagesPlayer : public DevicePageTest {
protected:
    void SetUp() override {
        DevicePageTest::SetUp();
        objects->Graphs = std::make_shared<WriterGraphFactory>("127.0.0.1");
        objects->Timings = {100ms, 100ms};
        ::setenv("HALVIK_TEST_DEVICES", "1", 1);
        const auto drives = folder / "drives";
        std::filesystem::create_directories(drives / "D");
        std::filesystem::create_directories(drives / "E/VIDEO_TS");
        ASSERT_TRUE(testsupport::MakeTestMedia(drives / "D/tone.wav", 4, false));
        std::filesystem::rename(drives / "D/tone.wav", drives / "D/Track01.cda");
        // A title file above the 10,000,000 bytes below which a DVD's files are menus.
        const auto made = testsupport::RunTool(
            folder.path(), "ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi "
                           "-i sine=frequency=440 -t 6 -c:v mpeg2video -b:v 16M -minrate 16M -maxrate 16M "
                           "-bufsize 4M -c:a mp2 -f vob '" + (drives / "E/VIDEO_TS/VTS_01_1.VOB").string() + "'");
        ASSERT_EQ(made.status, 0) << made.err;
        ::setenv("HALVIK_TEST_DRIVES", drives.c_str(), 1);
        for (int& port : ports)
            port = testsupport::FreeLoopbackPort();
        StartWith({{.name = "Tuner", .type = "TV Tuner", .port = ports[0], .tvInput = "Composit"},
                   {.name = "Cam", .type = "Camera", .port = ports[1]},
                   {.name = "CD", .type = "CD", .port = ports[2], .drive = "D:", .profile = "128StereoAudio"},
                   {.name = "DVD", .type = "CD", .port = ports[3], .drive = "E:"}},
                  {{.name = "all", .password = "pw", .access = {"TVAccess", "CameraAccess", "DVDAccess"}},
                   {.name = "all2", .password = "pw", .access = {"TVAccess"}},
                   {.name = "all3", .password = "pw", .access = {"TVAccess"}}});
    }
    void TearDown() override {
        DevicePageTest::TearDown();
        ::unsetenv("HALVIK_TEST_DEVICES");
        ::unsetenv("HALVIK_TEST_DRIVES");
    }

    std::string Url(int index) const { return "mmsh://127.0.0.1:" + std::to_string(ports[index]) + "/"; }
    // The codec names ffprobe reports for station `index`, "" when it cannot open it.
    std::string Codecs(int index) {
        const auto run = testsupport::RunTool(
            folder.path(), "timeout -k 5 30 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                               Url(index) + "'");
        return run.status == 0 ? run.out : std::string();
    }

    int ports[4] = {};
};

TEST_F(DevicePagesPlayer, TVAndCameraStationsPlayAndAPoweredOffTVEndsItsStream) {
    auto browser = SignedIn("all", "pw");  // lands on the DVD/CD page
    ASSERT_EQ(browser->Menu("TV Tuner"), 200);
    ASSERT_EQ(browser->Click(kTVPower + std::to_string(kFirstStationId)), 200);
    EXPECT_NE(Codecs(0).find("wmv2"), std::string::npos);

    ASSERT_EQ(browser->Menu("Camera"), 200);
    ASSERT_EQ(browser->Click(kCamPower + std::to_string(kFirstStationId + 1)), 200);
    EXPECT_NE(Codecs(1).find("wmv2"), std::string::npos);

    ASSERT_EQ(browser->Menu("TV Tuner"), 200);
    ASSERT_EQ(browser->Click(kTVPower + std::to_string(kFirstStationId)), 200);
    // One poll and the stop pause, with room for a loaded machine.
    EXPECT_TRUE(Eventually([&] { return Codecs(0).empty(); }, 10s)) << "the stream goes on";
}

TEST_F(DevicePagesPlayer, ACDTrackAndADVDTitlePlay) {
    auto browser = SignedIn("all", "pw");
    ASSERT_EQ(browser->Click("RegionMain.iwRegionCam.RegionDVDGrid.dbgDVDCD", "1,1"), 200);
    ASSERT_TRUE(browser->Shows("Track01"));
    ASSERT_EQ(browser->Click("RegionMain.iwRegionCam.dbgTracks", "0,1"), 200);
    EXPECT_EQ(Codecs(2), "wmav2\n");

    ASSERT_EQ(browser->Click(kDiscRegion + "DVDCDStatus" + std::to_string(kFirstStationId + 3)), 200);
    const std::string codecs = Codecs(3);
    EXPECT_NE(codecs.find("wmv2"), std::string::npos) << codecs;
}

// A player reading the stream for a while, as a separate process.
class BackgroundPlayer {
public:
    explicit BackgroundPlayer(const std::string& url) {
        const std::string command = "exec ffmpeg -nostdin -v quiet -i '" + url + "' -f null - 2>/dev/null";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~BackgroundPlayer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

TEST_F(DevicePagesPlayer, SessionsPoweringOneStationAtRandomLeaveItInTheLastRequestedState) {
    constexpr int kSessions = 20;
    const auto before = ProcessThreads();
    std::vector<std::unique_ptr<Browser>> browsers;
    // Over three accounts, since one account holds at most 8 signed-in sessions.
    const std::string accounts[] = {"all", "all2", "all3"};
    for (int i = 0; i < kSessions; ++i) {
        browsers.push_back(SignedIn(accounts[i % 3], "pw"));
        ASSERT_EQ(browsers.back()->Menu("TV Tuner"), 200);
    }
    const std::string power = kTVPower + std::to_string(kFirstStationId);
    ASSERT_EQ(browsers[0]->Click(power), 200);
    ASSERT_NE(Codecs(0).find("wmv2"), std::string::npos);
    BackgroundPlayer player(Url(0));

    const auto until = std::chrono::steady_clock::now() + 8s;
    std::vector<std::thread> clickers;
    for (int i = 1; i < kSessions; ++i) {
        clickers.emplace_back([&, i] {
            std::mt19937 random(i);
            while (std::chrono::steady_clock::now() < until) {
                browsers[i]->Click(power);
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
            }
        });
    }
    for (auto& clicker : clickers)
        clicker.join();
    // The last request: session 0 shows the station running; a click asks for a stop, and
    // the next one for a start, which is the state the station must end in.
    const auto thread = Thread(kFirstStationId);
    ASSERT_TRUE(thread);
    ASSERT_EQ(browsers[0]->Click(power), 200);
    if (PictureOf(browsers[0]->Page(), power) != "deactivate.gif")
        ASSERT_EQ(browsers[0]->Click(power), 200);
    ASSERT_EQ(PictureOf(browsers[0]->Page(), power), "deactivate.gif");
    EXPECT_TRUE(Eventually([&] { return thread->StationIsUp() && !thread->FStartRequest && !thread->FStopRequest; }, 15s));
    EXPECT_NE(Codecs(0).find("wmv2"), std::string::npos);
    EXPECT_EQ(ThreadCount(), 1u) << "a second thread for the same station";

    browsers.clear();
    server->Stop();
    EXPECT_EQ(objects->StationThreads.StopAndJoinAll(10s), 0u);
    objects.reset();
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() <= before; }, 10s))
        << ProcessThreads() << " threads, " << before << " before";
}

} // namespace
