// A personal stream moved from video to song and back 200 times while a player reads it: the
// server's resident memory must come back to the level it had after the first ten plays, so a
// household that clicks through its library all day does not grow the server without end.
#include "WebSessionFixture.h"

#include "StationGraphWriter.h"
#include "StationThread.h"
#include "UserSettings.h"
#include "PlayerTools.h"
#include "WriterTestSupport.h"
#include "files/MallocArenas.h"
#include "support/Loopback.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// Odd plays pick the clip and even plays the song, by play % 2, so the 200 plays are 100 of each.
constexpr int kPlays = 200;  // every other one a video
// The baseline is read after play 10, once memory has reached its working size, not before the
// first play.
constexpr int kSettledPlays = 10;
// This is 30 MB in kB, the unit of VmRSS; if after minus settled exceeds 30720 the test fails.
constexpr long kGrowthLimitKb = 30 * 1024;

// Reads a line such as "VmRSS:   123456 kB"; stol skips the blanks after the six-character tag and
// stops at " kB", giving 123456. Returns -1 when no such line is found.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Holds the thread's mutex while reading FStation, since the station thread can change it while
// the test polls. An empty string means there is no station.
std::string CurrentFile(TStationThread& thread) {
    std::lock_guard lock(thread.Mutex());
    return thread.FStation ? thread.FStation->FCurrentFile : std::string();
}

// A player that reads the stream for as long as it runs, connecting again whenever the stream
// ends its connection (a change of profile does).
class ReadingPlayer {
public:
    // The thread starts in the initializer, so stop_ must stay declared before thread_; otherwise
    // it would be unset when the lambda first reads it.
    ReadingPlayer(std::filesystem::path scratch, std::string url)
        : thread_([this, scratch = std::move(scratch), url = std::move(url)] {
              std::filesystem::create_directories(scratch);
              // timeout ends ffmpeg after 20 s, and kills it 2 s later if needed, so one hung read
              // cannot hold the destructor's join for long.
              const std::string command =
                  "timeout -k 2 20 ffmpeg -nostdin -v quiet -i '" + url + "' -f null -";
              // A failed run, such as a dropped connection at a change of profile, waits 100 ms
              // before reconnecting; a clean exit reconnects at once.
              while (!stop_)
                  if (testsupport::RunTool(scratch, command).status != 0)
                      std::this_thread::sleep_for(100ms);
          }) {}
    // The loop sees stop_ only after the current ffmpeg run returns, which timeout keeps to about
    // 22 s.
    ~ReadingPlayer() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PersonalStreamMemory : public WebSessionTest {
protected:
    // Capping the arenas before the fixture starts any server threads lets every thread use the
    // capped set.
    void SetUp() override {
        // As the server's main does, before its threads start.
        platform::files::CapMallocArenas();
        WebSessionTest::SetUp();
        objects->Graphs = std::make_shared<WriterGraphFactory>("127.0.0.1");
        // Short poll and stop timings keep each change of file quick, so the 200 plays fit in the
        // test's time.
        objects->Timings = {std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
        const auto media = folder / "Media";
        std::filesystem::create_directories(media);
        song = media / "song.wav";
        clip = media / "clip.avi";
        ASSERT_TRUE(testsupport::MakeTestMedia(song, 30, false));
        ASSERT_TRUE(testsupport::MakeTestMedia(clip, 30, true));
        folder.Write("Audio.xml", AudioLibraryXml({{"Tones", "Song", song}}));
        folder.Write("video.xml",
                     R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                     R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Filename" fieldtype="string" WIDTH="300"/>)"
                     R"(<FIELD attrname="Category" fieldtype="string" WIDTH="100"/><FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/>)"
                     R"(</FIELDS><PARAMS AUTOINCVALUE="2"/></METADATA><ROWDATA><ROW Row_ID="1" Filename="clip.avi" Category="Test" Fullpath=")" +
                         clip.string() + R"("/></ROWDATA></DATAPACKET>)");
        userPort = testsupport::FreeLoopbackPort();
        // Alice is the only user, so after her sign-in the entry at index 0 below is hers.
        Start({{.name = "alice", .password = "pw", .port = userPort, .access = {"AudioAccess", "VideoAccess"}}});
    }

    std::filesystem::path song;
    std::filesystem::path clip;
    int userPort = 0;
};

TEST_F(PersonalStreamMemory, HundredVideosAndHundredSongsGiveTheirMemoryBack) {
    auto browser = SignedIn("alice", "pw");
    ClientObject& entry = *Entries().at(0);
    TUserSettings settings("alice");
    const long before = ResidentKb();
    std::cout << "RSS before: " << before / 1024 << " MB" << std::endl;

    // The first play is started on the entry directly; each later play goes through
    // ChangeLibraryStream.
    entry.StartLibraryStream(objects->Runtime(), "Video", clip.string(), std::nullopt, "", "1", settings);
    ASSERT_TRUE(entry.FStationThread);
    TStationThread& stream = *entry.FStationThread;
    // Waiting for the clip to be the current file means the port serves before the player
    // connects.
    ASSERT_TRUE(Eventually([&] { return CurrentFile(stream).ends_with("clip.avi"); }, 15s));
    const std::string url = "mmsh://127.0.0.1:" + std::to_string(userPort) + "/";
    ReadingPlayer player(folder / "player", url);

    long settled = 0;
    for (int play = 1; play <= kPlays; ++play) {
        const bool video = play % 2 == 1;
        const auto& file = video ? clip : song;
        // Play 1 was started above, so only later plays change the stream; a nonzero result fails
        // at that play.
        if (play > 1) {
            ASSERT_EQ(entry.ChangeLibraryStream(video ? "Video" : "Audio", file.string(), std::nullopt, "", "1"), 0);
        }
        // The change is confirmed by the station's current file, so the sleep below counts playing
        // time, not switching time.
        ASSERT_TRUE(Eventually([&] { return CurrentFile(stream) == file.string(); }, 15s)) << "play " << play;
        // The player gets some of each file before the next click.
        std::this_thread::sleep_for(1500ms);
        if (play == kSettledPlays)
            settled = ResidentKb();
        if (play % 20 == 0)
            std::cout << "RSS after " << play << " plays: " << ResidentKb() / 1024 << " MB" << std::endl;
    }
    // This reading is taken before sign-out. The reading a minute after the stream stops is only
    // printed, not checked.
    const long after = ResidentKb();
    ASSERT_EQ(browser->Menu("Sign Out"), 303);
    EXPECT_TRUE(Eventually([&] { return !HasStation(stream); }, 15s)) << "the stream did not stop";
    std::this_thread::sleep_for(60s);
    const long later = ResidentKb();
    std::cout << "RSS after " << kSettledPlays << " plays: " << settled / 1024 << " MB, after " << kPlays
              << ": " << after / 1024 << " MB, a minute after signing out: " << later / 1024 << " MB" << std::endl;
    std::cout << "goal: RSS after " << kPlays << " plays within " << kGrowthLimitKb / 1024 << " MB of "
              << settled / 1024 << " MB: " << (after - settled <= kGrowthLimitKb ? "met" : "NOT met") << std::endl;
    // For example, settled 200000 kB and after 225000 kB gives 25000, which is at most 30720, so
    // the test passes.
    EXPECT_LE(after - settled, kGrowthLimitKb);
}

} // namespace
