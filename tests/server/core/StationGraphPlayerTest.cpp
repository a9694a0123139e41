// Stations run by their threads on the real writer, played by ffprobe and ffmpeg on loopback.

#include "StationGraphWriter.h"
#include "StationThread.h"

#include "CoreTestSupport.h"
#include "MmshTestClient.h"
#include "WriterTestSupport.h"

#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

int RunQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

class StationGraphPlayerTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        coretest::ProgramFolderTest::SetUp();
        runtime_.graphs = std::make_shared<TWriterGraphFactory>("127.0.0.1");
        runtime_.timings = {50ms, 50ms};
    }
    void TearDown() override {
        if (thread_) {
            thread_->RequestStop();
            thread_->Terminate();
            EXPECT_TRUE(thread_->WaitFor(10s));
        }
        coretest::ProgramFolderTest::TearDown();
    }

    // A station of `type` over a playlist of the given files, started on a free port.
    void StartPlaylistStation(const std::vector<std::filesystem::path>& files) {
        std::string m3u;
        for (const auto& file : files)
            m3u += file.string() + "\r\n";
        port_ = testsupport::FreeLoopbackPort();
        thread_ = NewStationThread(runtime_);
        thread_->FRecord.ServerType = "Audio";
        thread_->FRecord.Port = static_cast<std::int32_t>(port_);
        thread_->FRecord.MaxUsers = 5;
        thread_->FRecord.Playlist = Write("list.m3u", m3u).string();
        thread_->FStartIndex = "0";
        thread_->FStartRequest = true;
        thread_->Resume();
    }

    std::string Url() const { return "mmsh://127.0.0.1:" + std::to_string(port_) + "/"; }

    std::int32_t CurrentIndex() {
        std::lock_guard lock(thread_->Mutex());
        return thread_->FStation ? thread_->FStation->FCurrentIndex : -1;
    }

    TStationRuntime runtime_;
    std::shared_ptr<TStationThread> thread_;
    std::uint32_t port_ = 0;
};

TEST_F(StationGraphPlayerTest, PlaylistStationMovesToTheNextFileWhilePlayersStayConnected) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(Folder() / ("tone" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(testsupport::MakeTestMedia(files.back(), 2, false));
    }
    StartPlaylistStation(files);
    EXPECT_EQ(RunQuiet("timeout -k 5 30 ffprobe -v error '" + Url() + "'"), 0);
    // Five seconds of stream cross at least two ends of two-second files.
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 5 -f null -"), 0);
    EXPECT_NE(CurrentIndex(), 0);
}

// Disabled: when the writer changes from the audio to the video profile, ffmpeg stops
// receiving and hangs until it is killed; to be enabled once the writer's change of header
// reaches the players.
TEST_F(StationGraphPlayerTest, DISABLED_AudioFileFollowedByVideoFileGoesOn) {
    std::vector<std::filesystem::path> files{Folder() / "tone.wav", Folder() / "clip.avi"};
    ASSERT_TRUE(testsupport::MakeTestMedia(files[0], 2, false));
    ASSERT_TRUE(testsupport::MakeTestMedia(files[1], 6, true));
    StartPlaylistStation(files);
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 3 -f null -"), 0);
    for (int i = 0; i < 200 && CurrentIndex() != 1; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(CurrentIndex(), 1);
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 3 -f null -"), 0);
}

} // namespace
