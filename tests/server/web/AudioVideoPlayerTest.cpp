// The audio and video pages play the user's personal stream to ffprobe over mmsh://: a song
// clicked in the library grid plays as Windows Media Audio, Next moves the stream to the next
// row of the selection, Now Playing marks it, and a video clicked on the video page moves the
// same stream to Windows Media Video.
#include "WebSessionFixture.h"

#include "StationGraphWriter.h"
#include "StationThread.h"
#include "PlayerTools.h"
#include "WriterTestSupport.h"
#include "support/Loopback.h"

#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

std::string CurrentFile(TStationThread& thread) {
    std::lock_guard lock(thread.Mutex());
    return thread.FStation ? thread.FStation->FCurrentFile : std::string();
}

class PagePlayer : public WebSessionTest {
protected:
    void SetUp() override {
        WebSessionTest::SetUp();
        objects->Graphs = std::make_shared<WriterGraphFactory>("127.0.0.1");
        objects->Timings = {std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
        const auto media = folder / "Media";
        std::filesystem::create_directories(media);
        for (const char* name : {"first.wav", "second.wav"})
            ASSERT_TRUE(testsupport::MakeTestMedia(media / name, 20, false));
        ASSERT_TRUE(testsupport::MakeTestMedia(media / "clip.avi", 20, true));
        folder.Write("Audio.xml",
                     AudioLibraryXml({{"Tones", "First", media / "first.wav"}, {"Tones", "Second", media / "second.wav"}}));
        folder.Write("video.xml",
                     R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                     R"(<FIELD attrname="Row_ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/><FIELD attrname="Filename" fieldtype="string" WIDTH="300"/>)"
                     R"(<FIELD attrname="Category" fieldtype="string" WIDTH="100"/><FIELD attrname="Fullpath" fieldtype="string" WIDTH="1300"/>)"
                     R"(</FIELDS><PARAMS AUTOINCVALUE="2"/></METADATA><ROWDATA><ROW Row_ID="1" Filename="clip.avi" Category="Test" Fullpath=")" +
                         (media / "clip.avi").string() + R"("/></ROWDATA></DATAPACKET>)");
        userPort = testsupport::FreeLoopbackPort();
        Start({{.name = "alice", .password = "pw", .port = userPort, .access = {"AudioAccess", "VideoAccess"}}});
    }

    // Clicks the first song and waits until the user's stream plays it: that stream, or null
    // with the failure added.
    TStationThread* PlayFirstSong(Browser& browser) {
        const std::string library = "RegionMain.RegionClient.IWRegion1.IWDBGrid1";
        const int status = browser.Click(library, *LinkArgument(browser.Page(), library, "First"));
        EXPECT_EQ(status, 200);
        if (status != 200 || Entries().empty())
            return nullptr;
        ClientObject& entry = *Entries().at(0);
        if (!entry.FStationThread) {
            ADD_FAILURE() << "Play started no stream";
            return nullptr;
        }
        TStationThread& stream = *entry.FStationThread;
        if (!Eventually([&] { return CurrentFile(stream).ends_with("first.wav"); }, 15s)) {
            ADD_FAILURE() << "the stream plays " << CurrentFile(stream);
            return nullptr;
        }
        return &stream;
    }

    int userPort = 0;
};

TEST_F(PagePlayer, ASongPlaysNextStepsNowPlayingMarksAndAVideoFollows) {
    auto browser = SignedIn("alice", "pw");
    TStationThread* playing = PlayFirstSong(*browser);
    ASSERT_NE(playing, nullptr);
    TStationThread& stream = *playing;

    const std::string url = "mmsh://127.0.0.1:" + std::to_string(userPort) + "/";
    EXPECT_EQ(ProbeCodecs(folder.path(), url), "wmav2\n");

    ASSERT_EQ(browser->Click("RegionMain.frameNaviGrid.IWFrameRegion.imgfNext"), 200);
    EXPECT_TRUE(Eventually([&] { return CurrentFile(stream).ends_with("second.wav"); }, 15s))
        << "the stream plays " << CurrentFile(stream);
    const std::string tree = "RegionMain.IWLeftRegion.IWTreeView1";
    ASSERT_EQ(browser->Click(tree, *LinkArgument(browser->Page(), tree, "Now Playing")), 200);
    const auto marked = browser->Page().find("background-color:#FFE9A8");
    ASSERT_NE(marked, std::string::npos);
    EXPECT_EQ(browser->Page().find(">First</a>", marked), std::string::npos) << "the marked row is not the second";
    EXPECT_NE(browser->Page().find(">Second</a>", marked), std::string::npos);

    ASSERT_EQ(browser->Menu("Video"), 200);
    const std::string videos = "RegionMain.RegionClient.IWDBGrid1";
    ASSERT_EQ(browser->Click(videos, *LinkArgument(browser->Page(), videos, "clip.avi")), 200);
    ASSERT_TRUE(Eventually([&] { return CurrentFile(stream).ends_with("clip.avi"); }, 15s));
    // A player that connects while the stream changes profile still gets the sound header, and
    // the video one follows in the stream; a player connecting after the change gets video.
    EXPECT_TRUE(Eventually([&] { return ProbeCodecs(folder.path(), url).find("wmv2") != std::string::npos; }, 15s));
}

// Opening the player right after clicking a video is the ordinary way to watch it: players
// that connect at any moment after a song-to-video click get the header of the stream they are
// sent (the new one), so each decodes without an error and shows video within 15 s.
TEST_F(PagePlayer, PlayersThatConnectAfterASongToVideoClickDecodeTheVideo) {
    // The shipped poll: a click must not wait for it, nor may a player that comes meanwhile
    // get the song's header.
    objects->Timings = StationTimings{};
    auto browser = SignedIn("alice", "pw");
    TStationThread* playing = PlayFirstSong(*browser);
    ASSERT_NE(playing, nullptr);
    TStationThread& stream = *playing;
    const std::string url = "mmsh://127.0.0.1:" + std::to_string(userPort) + "/";
    ASSERT_EQ(ProbeCodecs(folder.path(), url), "wmav2\n");

    ASSERT_EQ(browser->Menu("Video"), 200);
    const std::string videos = "RegionMain.RegionClient.IWDBGrid1";
    const auto clip = LinkArgument(browser->Page(), videos, "clip.avi");
    ASSERT_TRUE(clip);
    ASSERT_EQ(browser->Click(videos, *clip), 200);
    const auto clicked = std::chrono::steady_clock::now();
    // Each player decodes both streams until it has shown 30 pictures; any error is printed.
    const std::string decode = "timeout -k 5 30 ffmpeg -nostdin -v error -i '" + url +
                               "' -map 0:v -map 0:a -frames:v 30 -f null -";
    const std::chrono::milliseconds offsets[] = {0ms, 300ms, 1000ms, 3000ms, 6000ms};
    // VLC, opened 0.3 s after the click, plays 15 s into a file of its own. It is stopped by the
    // clock: its --run-time counts the stream's own time, which a live stream began before the
    // click, so it would stop a late player early.
    const auto vlcHome = folder / "vlc";
    const auto vlcPlayed = vlcHome / "played.ts";
    std::future<testsupport::ToolRun> vlc;
    if (testsupport::HaveVlc()) {
        testsupport::OpenForVlc(vlcHome);
        const std::string command = "timeout -s INT -k 5 15 " + testsupport::VlcCommand(vlcHome) + " " + url +
                                    " --sout \"#transcode{vcodec=mp2v,acodec=mpga}"
                                    ":std{access=file,mux=ts,dst=" + vlcPlayed.string() + "}\"";
        vlc = std::async(std::launch::async, [=] {
            std::this_thread::sleep_until(clicked + 300ms);
            return testsupport::RunTool(vlcHome, command);
        });
    }
    std::vector<std::future<testsupport::ToolRun>> players;
    for (const auto offset : offsets) {
        const auto scratch = folder / ("player" + std::to_string(offset.count()));
        std::filesystem::create_directories(scratch);
        players.push_back(std::async(std::launch::async, [=] {
            std::this_thread::sleep_until(clicked + offset);
            return testsupport::RunTool(scratch, decode);
        }));
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        const auto run = players[i].get();
        const auto what = "the player " + std::to_string(offsets[i].count()) + " ms after the click";
        EXPECT_EQ(run.status, 0) << what << ":\n" << run.err;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_LT(run.took, 15s) << what << " saw no video within 15 s";
        std::cerr << what << ": 30 pictures in " << run.took.count() << " ms\n";
    }
    if (!vlc.valid())
        return;
    const auto vlcRun = vlc.get();
    const auto decoded = testsupport::RunTool(folder.path(), "ffprobe -v error -count_frames -show_entries "
                                                             "stream=codec_name,nb_read_frames -of csv=p=0 '" +
                                                                 vlcPlayed.string() + "'").out;
    std::cerr << "VLC 300 ms after the click decoded: " << decoded << "VLC said:\n" << vlcRun.err << "\n";
    for (const char* failure : {"too small", "unknown stream", "cannot start stream"})
        EXPECT_EQ(vlcRun.err.find(failure), std::string::npos) << vlcRun.err;
    const auto video = decoded.find("mpeg2video,");
    ASSERT_NE(video, std::string::npos) << "VLC showed no video: " << decoded;
    EXPECT_GE(std::atoi(decoded.c_str() + video + 11), 60) << decoded;
}

} // namespace
