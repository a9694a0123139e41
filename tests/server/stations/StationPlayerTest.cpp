// Stations played by real players on loopback: ffprobe and ffmpeg over mmsh:// and http://,
// and VLC over mms:// (it tries the TCP protocol first and falls back to HTTP).

#include "StationObject.h"

#include "server/core/CoreTestSupport.h"
#include "MmshTestClient.h"
#include "PlayerTools.h"
#include "WriterTestSupport.h"
#include "files/AtomicFile.h"

#include <cstdlib>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

std::string Url(const char* scheme, std::uint32_t port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
}

class StationPlayerTest : public coretest::ProgramFolderTest {
protected:
    // A running station on a free loopback port playing a file made now.
    void StartStation(bool video, int seconds = 12, std::uint32_t maxUsers = 5) {
        // The media is generated fresh in the test folder, as audio only or with video, lasting
        // the given number of seconds.
        media = Folder() / (video ? "clip.avi" : "tone.wav");
        ASSERT_TRUE(testsupport::MakeTestMedia(media, seconds, video));
        station = std::make_unique<TStationObject>();
        station->FProfile = std::make_unique<TUserProfile>("nobody");
        station->Port = testsupport::FreeLoopbackPort();
        station->MaxUsers = maxUsers;
        station->CreateWriter();
        station->FWriter->BindAddress = "127.0.0.1";
        station->FCurrentFile = media.string();
        // The profile is chosen from the file before Activate, so players get the header of the
        // profile matching the file.
        ASSERT_EQ(station->ApplyFileProfile(), S_OK);
        station->FWriter->Activate();
        station->FWriter->PlayFile(media);
        // Registration comes last, once the writer is active and playing.
        RegisterClientAccess(*station);
    }

    template <typename Condition>
    static bool Eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    ToolRun Probe(const std::string& url) {
        // Prints one codec name per stream on its own line, with no prefix. timeout ends a player
        // that hangs after 30 seconds.
        return RunTool(Folder(), "timeout 30 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" + url + "'");
    }

    ToolRun Decode(const std::string& url, int seconds = 3) {
        // Decodes the given number of seconds into ffmpeg's null output. -nostdin keeps ffmpeg
        // from reading the terminal.
        return RunTool(Folder(), "timeout 40 ffmpeg -nostdin -v error -i '" + url + "' -t " + std::to_string(seconds) +
                                 " -f null -");
    }

    std::filesystem::path media;
    std::unique_ptr<TStationObject> station;
};

} // namespace

TEST_F(StationPlayerTest, AudioStationPlaysOverMmshInRealTime) {
    StartStation(false);
    const auto probe = Probe(Url("mmsh", station->Port));
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "wmav2\n");
    const auto decode = Decode(Url("mmsh", station->Port));
    EXPECT_EQ(decode.status, 0);
    EXPECT_EQ(decode.err, "") << "decoding reported errors";
    // Three seconds of stream must take at least 2.5 seconds to arrive, which shows the station
    // paces the file rather than sending it as fast as it can.
    EXPECT_GE(decode.took, 2500ms) << "3 seconds of stream came faster than real time";
}

TEST_F(StationPlayerTest, OtherClientsGetPlainAsfOverHttp) {
    StartStation(false);
    const auto probe = Probe(Url("http", station->Port));
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_EQ(probe.out, "wmav2\n");
}

TEST_F(StationPlayerTest, VideoStationPlaysOverMmsh) {
    StartStation(true);
    const auto probe = Probe(Url("mmsh", station->Port));
    EXPECT_EQ(probe.status, 0) << probe.err;
    // A video station has a video stream and an audio stream, and the test checks each codec is in
    // the output regardless of order.
    EXPECT_NE(probe.out.find("wmv2\n"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("wmav2\n"), std::string::npos) << probe.out;
    const auto decode = Decode(Url("mmsh", station->Port));
    EXPECT_EQ(decode.status, 0);
    EXPECT_EQ(decode.err, "") << "decoding reported errors";
}

TEST_F(StationPlayerTest, ClientLimitRefusesSecondPlayerAndCountReturnsToZero) {
    StartStation(false, 12, 1);
    // The first player decodes in the background for 4 seconds, so it holds the only place while
    // the second one probes.
    auto first = std::async(std::launch::async, [&] { return Decode(Url("mmsh", station->Port), 4); });
    ASSERT_TRUE(Eventually([&] { return station->FClientCount == 1; }));
    const auto second = Probe(Url("mmsh", station->Port));
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("5XX"), std::string::npos) << second.err; // ffprobe's words for 503
    EXPECT_EQ(first.get().status, 0);
    // The count drops back once the first player finishes and disconnects.
    EXPECT_TRUE(Eventually([&] { return station->FClientCount == 0; }));
}

TEST_F(StationPlayerTest, BlockedAddressIsRefusedWhileOthersPlay) {
    platform::files::WriteFileAtomic(
        Folder() / "IPMan.xml",
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
        R"(</FIELDS><PARAMS/></METADATA><ROWDATA><ROW IP="127.0.0.2" Access="Block"/></ROWDATA></DATAPACKET>)");
    StartStation(false);
    auto player = std::async(std::launch::async, [&] { return Decode(Url("mmsh", station->Port), 3); });
    ASSERT_TRUE(Eventually([&] { return station->FClientCount == 1; }));
    // ffmpeg cannot choose its own address: the refused player is ours, bound to 127.0.0.2.
    testsupport::MmshTestClient refused(static_cast<unsigned short>(station->Port), "127.0.0.2");
    refused.Send(testsupport::PlayRequest());
    EXPECT_TRUE(refused.WaitForClose(3s));
    const auto played = player.get();
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.err, "");
}

TEST_F(StationPlayerTest, StationWithoutPortOrLimitServesNoPlayer) {
    for (auto [port, users] : {std::pair<std::uint32_t, std::uint32_t>{0, 5}, {testsupport::FreeLoopbackPort(), 0}}) {
        // The station has no profile and plays nothing; only the port and the user limit are under
        // test here.
        TStationObject silent;
        silent.Port = port;
        silent.MaxUsers = users;
        silent.CreateWriter();
        silent.FWriter->BindAddress = "127.0.0.1";
        silent.FWriter->Activate();
        RegisterClientAccess(silent);
        if (port != 0) {
            const auto probe = Probe(Url("mmsh", port));
            EXPECT_NE(probe.status, 0);
            // With no sink, nothing accepts connections, so the probe's error reports the
            // connection as refused.
            EXPECT_NE(probe.err.find("refused"), std::string::npos) << probe.err;
        }
        EXPECT_EQ(silent.FWriter->NetworkSink(), nullptr);
    }
}

class StationVlcTest : public StationPlayerTest {
protected:
    void SetUp() override {
        StationPlayerTest::SetUp();
        if (!testsupport::HaveVlc())
            GTEST_SKIP() << "VLC is not installed";
        // VLC refuses to run as root: it runs as nobody, writing into a folder open to it.
        vlcFolder = Folder() / "vlc";
        // VLC runs as nobody, so it gets its own folder that nobody may write into.
        testsupport::OpenForVlc(vlcFolder);
    }

    // Plays the station for a few seconds, transcoding what VLC decoded into a file.
    ToolRun PlayWithVlc(const std::string& transcode) {
        const auto output = vlcFolder / "played.ts";
        const std::string command = "timeout 40 " + testsupport::VlcCommand(vlcFolder) +
                                    " --run-time=5 --play-and-exit '" + Url("mms", station->Port) +
                                    "' --sout '#transcode{" + transcode +
                                    "}:std{access=file,mux=ts,dst=" + output.string() + "}' vlc://quit";
        auto run = RunTool(Folder(), command);
        // The run's output is replaced by ffprobe's per-stream line of codec name and counted
        // frames for that file, for example "mp2,190".
        run.out = RunTool(Folder(), "ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames "
                                "-of csv=p=0 '" + output.string() + "'").out;
        return run;
    }

    std::filesystem::path vlcFolder;
};

TEST_F(StationVlcTest, VlcPlaysAudioStation) {
    StartStation(false);
    const auto played = PlayWithVlc("acodec=mpga,ab=128");
    EXPECT_EQ(played.status, 0) << played.err;
    // About 38 audio frames a second: several seconds were decoded.
    ASSERT_EQ(played.out.rfind("mp2,", 0), 0u) << played.out;
    // The count follows the four characters of "mp2,". At about 38 frames a second, 60 frames
    // means more than 1.5 seconds were decoded.
    EXPECT_GE(std::stoi(played.out.substr(4)), 60) << played.out;
}

TEST_F(StationVlcTest, VlcPlaysVideoStation) {
    StartStation(true);
    const auto played = PlayWithVlc("vcodec=mp2v,acodec=mpga");
    EXPECT_EQ(played.status, 0) << played.err;
    const auto video = played.out.find("mpeg2video,");
    ASSERT_NE(video, std::string::npos) << played.out;
    // "mpeg2video," is 11 characters, so the frame count starts right after it.
    EXPECT_GE(std::stoi(played.out.substr(video + 11)), 50) << played.out;
}
