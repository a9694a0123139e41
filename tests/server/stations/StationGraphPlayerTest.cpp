// Stations run by their threads on the real writer, played by ffprobe and ffmpeg on loopback.

#include "ClientObject.h"
#include "StationGraphCapture.h"
#include "CustomProfileTexts.h"
#include "StationGraphWriter.h"
#include "StationThread.h"
#include "UsersTable.h"

#include "server/core/CoreTestSupport.h"
#include "MmshTestClient.h"
#include "PlayerTools.h"
#include "WriterTestSupport.h"
#include "media/AsfPacket.h"

#include "PlaylistObj.h"
#include "capture/CaptureDevices.h"
#include "data/Dataset.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The real writer's graphs, with the files each was asked to play written down.
class RenderLog {
public:
    void Add(const std::string& file) {
        std::lock_guard lock(mutex_);
        files_.push_back(file);
    }
    std::vector<std::string> Files() {
        std::lock_guard lock(mutex_);
        return files_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> files_;
};

class LoggingGraph : public IStationGraph {
public:
    LoggingGraph(std::unique_ptr<IStationGraph> real, std::shared_ptr<RenderLog> log)
        : real_(std::move(real)), log_(std::move(log)) {}
    bool IsActive() const noexcept override { return real_->IsActive(); }
    HResult ApplyFileProfile(std::string& file) override { return real_->ApplyFileProfile(file); }
    void Clear() override { real_->Clear(); }
    // Only a file the writer took counts as rendered.
    void RenderFile(const std::string& file) override {
        real_->RenderFile(file);
        log_->Add(file);
    }
    void Run() override { real_->Run(); }
    void Stop() override { real_->Stop(); }
    void ReloadUserProfile(const std::string& userName) override { real_->ReloadUserProfile(userName); }

private:
    std::unique_ptr<IStationGraph> real_;
    std::shared_ptr<RenderLog> log_;
};

class LoggingFactory : public WriterGraphFactory {
public:
    LoggingFactory() : WriterGraphFactory("127.0.0.1") {}
    std::unique_ptr<IStationGraph> CreateFileGraph(const GraphRequest& request,
                                                   std::function<void()> trackEnded) override {
        return std::make_unique<LoggingGraph>(
            WriterGraphFactory::CreateFileGraph(request, std::move(trackEnded)), log);
    }
    std::shared_ptr<RenderLog> log = std::make_shared<RenderLog>();
};

int RunQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// What the command prints on its standard output.
std::string RunForOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

class StationGraphPlayerTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        coretest::ProgramFolderTest::SetUp();
        runtime_.graphs = factory_;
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
    void StartPlaylistStation(const std::vector<std::filesystem::path>& files,
                              const std::string& userName = {}) {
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
        thread_->FUserName = userName;
        thread_->FStartRequest = true;
        thread_->Resume();
    }

    std::string Url() const { return "mmsh://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Waits until the station rendered two files, and checks which.
    void ExpectFirstTwoRendered(const std::filesystem::path& first, const std::filesystem::path& second,
                                std::chrono::milliseconds wait = 10s) {
        for (auto waited = 0ms; waited < wait && factory_->log->Files().size() < 2; waited += 50ms)
            std::this_thread::sleep_for(50ms);
        const auto rendered = factory_->log->Files();
        ASSERT_GE(rendered.size(), 2u);
        EXPECT_EQ(rendered[0], first.string());
        EXPECT_EQ(rendered[1], second.string());
    }

    // Users.xml with one row: `userName` and its streaming profile columns, as given.
    void WriteUser(const std::string& userName, const std::vector<std::pair<const char*, std::string>>& profiles) {
        platform::data::Dataset users;
        users.CreateDataSet(UsersTableFields());
        users.Append();
        users.FieldByName("UserID").SetInteger(1001);
        users.FieldByName("Username").SetString(userName);
        for (const auto& [column, value] : profiles)
            users.FieldByName(column).SetString(value);
        users.Post();
        users.SaveToFile(Folder() / "Users.xml");
    }

    // Waits until the station has rendered more than `count` files.
    bool RenderedMoreThan(std::size_t count, std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (factory_->log->Files().size() <= count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        return factory_->log->Files().size() > count;
    }

    std::int32_t CurrentIndex() {
        std::lock_guard lock(thread_->Mutex());
        return thread_->FStation ? thread_->FStation->FCurrentIndex : -1;
    }

    std::shared_ptr<LoggingFactory> factory_ = std::make_shared<LoggingFactory>();
    StationRuntime runtime_;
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
    const auto rendered = factory_->log->Files();
    ASSERT_GE(rendered.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(rendered[i], files[i].string());
}

TEST_F(StationGraphPlayerTest, CdStationPlaysTheTracksOfATestDrive) {
    // Audio files standing for the tracks of a CD.
    ASSERT_TRUE(testsupport::MakeTestMedia(Folder() / "tone.wav", 2, false));
    std::filesystem::create_directories(Folder() / "drives/D");
    std::filesystem::copy_file(Folder() / "tone.wav", Folder() / "drives/D/Track01.cda");
    std::filesystem::copy_file(Folder() / "tone.wav", Folder() / "drives/D/Track02.cda");
    ::setenv("HALVIK_TEST_DRIVES", (Folder() / "drives").c_str(), 1);
    port_ = testsupport::FreeLoopbackPort();
    thread_ = NewStationThread(runtime_);
    thread_->FRecord.ServerType = "CD";
    thread_->FRecord.Drive = "D:";
    thread_->FRecord.Port = static_cast<std::int32_t>(port_);
    thread_->FRecord.MaxUsers = 5;
    thread_->FStartRequest = true;
    thread_->Resume();
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 3 -f null -"), 0);
    ::unsetenv("HALVIK_TEST_DRIVES");
    const auto rendered = factory_->log->Files();
    ASSERT_GE(rendered.size(), 2u);
    EXPECT_EQ(rendered[0], "D:\\Track01.cda");
    EXPECT_EQ(rendered[1], "D:\\Track02.cda");
}

TEST_F(StationGraphPlayerTest, CameraStationStreamsTheTestDevices) {
    ::setenv("HALVIK_TEST_DEVICES", "1", 1);
    port_ = testsupport::FreeLoopbackPort();
    thread_ = NewStationThread(runtime_);
    thread_->FRecord.ServerType = "Camera";
    thread_->FRecord.AudioIn = "test audio source";  // names match without regard to case
    thread_->FRecord.VideoIn = "Test Video Source";
    thread_->FRecord.Port = static_cast<std::int32_t>(port_);
    thread_->FRecord.MaxUsers = 5;
    thread_->FStartRequest = true;
    thread_->Resume();
    const auto codecs = RunForOutput("timeout -k 5 40 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                     Url() + "'");
    ::unsetenv("HALVIK_TEST_DEVICES");
    EXPECT_NE(codecs.find("wmv2"), std::string::npos) << codecs;
    EXPECT_NE(codecs.find("wmav2"), std::string::npos) << codecs;
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 3 -f null -"), 0);
    EXPECT_FALSE(thread_->FStopped);
}

TEST_F(StationGraphPlayerTest, CameraStationWithoutItsDevicesOpensNoStream) {
    ::unsetenv("HALVIK_TEST_DEVICES");
    port_ = testsupport::FreeLoopbackPort();
    thread_ = NewStationThread(runtime_);
    thread_->FRecord.ServerType = "Camera";
    thread_->FRecord.AudioIn = "Test Audio Source";
    thread_->FRecord.VideoIn = "Test Video Source";
    thread_->FRecord.Port = static_cast<std::int32_t>(port_);
    thread_->FRecord.MaxUsers = 5;
    thread_->FStartRequest = true;
    thread_->Resume();
    for (int i = 0; i < 100 && !thread_->FStopped; ++i)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(thread_->FStopped);
    EXPECT_NE(RunQuiet("timeout -k 5 20 ffprobe -v error '" + Url() + "'"), 0);
}

TEST_F(StationGraphPlayerTest, LibrarySelectionStepsThroughTheChosenRows) {
    // Three rows in the catalogue; the filter leaves the two whose path holds "pick".
    std::vector<std::filesystem::path> files{Folder() / "pick0.wav", Folder() / "skip.wav",
                                             Folder() / "pick1.wav"};
    for (const auto& file : files)
        ASSERT_TRUE(testsupport::MakeTestMedia(file, 2, false));
    platform::data::Dataset catalogue;
    catalogue.CreateDataSet({platform::data::FieldDef::AutoIncrement("Row_ID"),
                             platform::data::FieldDef::String("FullPath", 255)});
    for (const auto& file : files) {
        catalogue.Append();
        catalogue.FieldByName("FullPath").SetString(file.string());
        catalogue.Post();
    }
    catalogue.SaveToFile(Folder() / "audio.xml");
    TPlaylistObj catalogues;
    catalogues.FAudioFile = (Folder() / "audio.xml").string();
    runtime_.catalogues = &catalogues;
    port_ = testsupport::FreeLoopbackPort();
    thread_ = NewStationThread(runtime_);
    thread_->FRecord.ServerType = "Audio";
    thread_->FRecord.Port = static_cast<std::int32_t>(port_);
    thread_->FRecord.MaxUsers = 5;
    thread_->FFromLibrary = true;
    thread_->FLibraryFilter =
        platform::data::Filter::Contains("FullPath", "pick", platform::data::Case::Ignore);
    thread_->FStartIndex = "1";
    thread_->FStartFile = files[0].string();
    thread_->FStartRequest = true;
    thread_->Resume();
    EXPECT_EQ(RunQuiet("timeout -k 5 30 ffprobe -v error '" + Url() + "'"), 0);
    EXPECT_EQ(RunQuiet("timeout -k 5 40 ffmpeg -nostdin -v error -i '" + Url() + "' -t 3 -f null -"), 0);
    ExpectFirstTwoRendered(files[0], files[2]);
    // The thread's catalogues go away with the test: stop it first.
    thread_->RequestStop();
    thread_->Terminate();
    EXPECT_TRUE(thread_->WaitFor(10s));
    thread_.reset();
}

// Opening a FIFO waits for a writer: one in a playlist once held the station thread for good.
TEST_F(StationGraphPlayerTest, PlaylistEntryThatIsNoRegularFileIsPassedOver) {
    std::vector<std::filesystem::path> files{Folder() / "first.wav", Folder() / "pipe.mp3", Folder() / "last.wav"};
    ASSERT_TRUE(testsupport::MakeTestMedia(files[0], 1, false));
    ASSERT_EQ(::mkfifo(files[1].c_str(), 0600), 0);
    ASSERT_TRUE(testsupport::MakeTestMedia(files[2], 1, false));
    StartPlaylistStation(files);
    ExpectFirstTwoRendered(files[0], files[2]);
    thread_->RequestStop();
    thread_->Terminate();
    if (!thread_->WaitFor(10s)) {
        ADD_FAILURE() << "the station thread is stuck";
        // Lets each waiting open return, so that the test can end.
        do
            ::close(::open(files[1].c_str(), O_WRONLY | O_NONBLOCK));
        while (!thread_->WaitFor(100ms));
    }
    thread_.reset();
}

TEST_F(StationGraphPlayerTest, AudioFileFollowedByVideoFileGoesOn) {
    std::vector<std::filesystem::path> files{Folder() / "tone.wav", Folder() / "clip.avi"};
    ASSERT_TRUE(testsupport::MakeTestMedia(files[0], 2, false));
    ASSERT_TRUE(testsupport::MakeTestMedia(files[1], 6, true));
    StartPlaylistStation(files);
    for (int i = 0; i < 100 && factory_->log->Files().empty(); ++i)
        std::this_thread::sleep_for(50ms);
    // ffmpeg's mmsh client reads the new header after a change but its ASF demuxer keeps the
    // first one, so a raw player checks what the server sends across the change.
    testsupport::MmshTestClient player(static_cast<unsigned short>(port_));
    player.Send(testsupport::PlayRequest());
    ASSERT_NE(player.ReadHead().find("200"), std::string::npos);
    auto chunk = player.ReadChunk();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->type, 0x4824);
    const std::string firstHeader = chunk->payload;
    int dataBeforeChange = 0;
    for (chunk = player.ReadChunk(); chunk && chunk->type == 0x4424; chunk = player.ReadChunk())
        ++dataBeforeChange;
    EXPECT_GT(dataBeforeChange, 0);
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->type, 0x4324);  // the stream changes
    chunk = player.ReadChunk();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->type, 0x4824);
    EXPECT_NE(chunk->payload, firstHeader);
    // Three seconds of the video file's packets follow the new header.
    int dataAfterChange = 0;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        chunk = player.ReadChunk(2s);
        ASSERT_TRUE(chunk) << "no data " << dataAfterChange << " packets after the change";
        ASSERT_EQ(chunk->type, 0x4424);
        ++dataAfterChange;
    }
    EXPECT_GT(dataAfterChange, 5);
    EXPECT_EQ(CurrentIndex(), 1);
}

// A player that connects while the station starts must get the first file's stream, not the
// writer's idle one: ffmpeg keeps the first header it reads and cannot play what follows it.
TEST_F(StationGraphPlayerTest, PlayerJoiningAsAVideoStationStartsGetsTheVideoStream) {
    const auto clip = Folder() / "picture only.mp4";
    ASSERT_EQ(RunQuiet("ffmpeg -nostdin -v error -f lavfi -i testsrc=s=320x240:r=25:d=3 -pix_fmt yuv420p '" +
                       clip.string() + "'"),
              0);
    StartPlaylistStation({clip, clip});
    const auto codecs = RunForOutput("timeout -k 5 30 ffprobe -v error -show_entries stream=codec_name -of csv=p=0 '" +
                                     Url() + "'");
    EXPECT_NE(codecs.find("wmv2"), std::string::npos) << codecs;
}

// GStreamer's wave parser never ends a file cut off after its header (an unfinished copy, say):
// the station must not wait for that file's end for ever.
TEST_F(StationGraphPlayerTest, FileCutOffAfterItsHeaderIsPassedOver) {
    std::vector<std::filesystem::path> files{Folder() / "cut.wav", Folder() / "next.wav"};
    ASSERT_TRUE(testsupport::MakeTestMedia(files[1], 1, false));
    Write("cut.wav", testsupport::ReadAll(files[1]).substr(0, 44));
    StartPlaylistStation(files);
    // Players get the writer's silence meanwhile.
    EXPECT_EQ(RunQuiet("timeout -k 5 30 ffmpeg -nostdin -v error -i '" + Url() + "' -t 2 -f null -"), 0);
    // Given up on ten seconds after its length (nothing) has run out.
    ExpectFirstTwoRendered(files[0], files[1], 20s);
}

// The same user signing in again while the stream plays on custom profiles: the station
// re-reads the user's profiles and goes on into the next file on the writer it was built with.
TEST_F(StationGraphPlayerTest, CustomProfileStreamGoesOnAfterTheSameUserSignsInAgain) {
    WriteUser("carol", {{"CustomAudProfile", Write("radio.prx", stationtest::kAudioProfile).string()},
                        {"CustomVidProfile", Write("clip.prx", stationtest::kVideoProfile).string()}});
    std::vector<std::filesystem::path> files{Folder() / "one.wav", Folder() / "two.wav"};
    for (const auto& file : files)
        ASSERT_TRUE(testsupport::MakeTestMedia(file, 3, false));
    StartPlaylistStation(files, "carol");
    ASSERT_TRUE(RenderedMoreThan(0, 20s));

    ClientObject entry;
    entry.FUserName = "Carol";
    entry.FPort = static_cast<std::int32_t>(port_);
    entry.FStationThread = thread_;
    HandOverPersonalStream(entry);
    const auto renderedBefore = factory_->log->Files().size();

    testsupport::MmshTestClient player(static_cast<unsigned short>(port_));
    player.Send(testsupport::PlayRequest());
    ASSERT_NE(player.ReadHead(30s).find("200 OK"), std::string::npos);
    EXPECT_TRUE(RenderedMoreThan(renderedBefore, 30s)) << "no file played after the sign-in";
    // The player goes on receiving the stream after the current file has ended.
    int packets = 0;
    for (auto chunk = player.ReadChunk(10s); chunk && packets < 6; chunk = player.ReadChunk(10s))
        packets += chunk->type == 0x4424 ? 1 : 0;
    EXPECT_EQ(packets, 6);
}

// ffmpeg keeps the first header it got, and with it the first stream's time line: across the
// writer's rebuilds (sound, then video, then sound again, all with the same sound settings) the
// stream's times must go on rising, or ffmpeg drops the sound as "invalid" until the new times
// catch up with the old ones and falls behind real time.
TEST_F(StationGraphPlayerTest, FfmpegDecodesTheSoundInRealTimeAcrossProfileChanges) {
    WriteUser("dave", {{"AudioProfile", "64StereoAudio"}, {"VideoProfile", "256Video"}});
    std::vector<std::filesystem::path> files{Folder() / "song1.wav", Folder() / "clip.avi", Folder() / "song2.wav"};
    for (const auto& file : files)
        ASSERT_TRUE(testsupport::MakeTestMedia(file, 30, file.extension() == ".avi"));
    StartPlaylistStation(files, "dave");

    // A player of our own reads the send times of every packet meanwhile.
    std::unique_ptr<testsupport::MmshTestClient> watcher;
    const auto connectBy = std::chrono::steady_clock::now() + 20s;
    while (!watcher && std::chrono::steady_clock::now() < connectBy) {
        try {
            watcher = std::make_unique<testsupport::MmshTestClient>(static_cast<unsigned short>(port_));
        } catch (const std::runtime_error&) {
            std::this_thread::sleep_for(50ms);
        }
    }
    ASSERT_TRUE(watcher) << "the station does not listen";
    watcher->Send(testsupport::PlayRequest());
    ASSERT_NE(watcher->ReadHead(30s).find("200 OK"), std::string::npos);
    std::atomic<bool> done{false};
    int packets = 0;
    int headers = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> wentBack;
    std::thread watching([&] {
        std::optional<std::uint32_t> last;
        while (!done) {
            const auto chunk = watcher->ReadChunk(2s);
            if (!chunk)
                continue;
            headers += chunk->type == 0x4824 ? 1 : 0;
            const auto send = chunk->type == 0x4424 ? platform::media::PacketSendTime(chunk->payload) : std::nullopt;
            if (!send)
                continue;
            ++packets;
            if (last && *send < *last)
                wentBack.emplace_back(*last, *send);
            last = send;
        }
    });

    const auto decoded = Folder() / "decoded.wav";
    const auto run = testsupport::RunTool(
        Folder(), "timeout -k 5 200 ffmpeg -nostdin -v error -i '" + Url() +
                      "' -t 90 -map 0:a:0 -c:a pcm_s16le -ar 44100 -ac 2 -y '" + decoded.string() + "'");
    done = true;
    watching.join();

    EXPECT_EQ(run.status, 0) << run.err;
    // 90 s of sound and two writer rebuilds take about 95 s on a busy two-core machine; a player
    // that drops the sound after a rebuild stays silent for over a minute. The send times below
    // are the exact check.
    EXPECT_LE(run.took, 120s) << "ffmpeg fell behind real time";
    // 44,100 two-byte stereo frames a second: sound decoded all the way through.
    const auto seconds = static_cast<double>(std::filesystem::file_size(decoded)) / (44100 * 4);
    EXPECT_GE(seconds, 85.0) << run.err;
    EXPECT_GE(headers, 3) << "the profile did not change twice";
    EXPECT_GT(packets, 100);
    EXPECT_TRUE(wentBack.empty()) << wentBack.size() << " packets went back, first from "
                                  << wentBack.front().first << " to " << wentBack.front().second;
}

// A camera's picture (the test source's colour bars and noise) costs more than the profile's
// video rate at the encoder's coarsest quantiser: the writer still holds the video to its rate.
TEST_F(StationGraphPlayerTest, TestCameraVideoKeepsToItsProfileRate) {
    const auto device = [](platform::capture::DeviceKind kind) {
        const auto info = platform::capture::TestCaptureDevices(kind).front();
        return CaptureDevice{info.displayName, info.source, info.v4l2Path, info.testTuner};
    };
    GraphRequest request;
    request.record.ServerType = "Camera";
    request.record.StationName = "Cam";
    request.record.ProfileID = "256k Video"; // WMV2 at 192 kbit/s, WMA2 at 64 kbit/s
    port_ = testsupport::FreeLoopbackPort();
    request.record.Port = static_cast<std::int32_t>(port_);
    request.record.MaxUsers = 5;
    WriterCaptureGraph camera(request, device(platform::capture::DeviceKind::Audio),
                              device(platform::capture::DeviceKind::Video), "127.0.0.1");

    const auto copied = Folder() / "camera.asf";
    const auto run = testsupport::RunTool(Folder(), "timeout -k 5 90 ffmpeg -nostdin -v error -i '" + Url() +
                                                        "' -t 20 -map 0:v -c copy -y '" + copied.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // The video packets' sizes over the time they span.
    const auto packets = RunForOutput("ffprobe -v error -select_streams v -show_entries packet=size,pts_time -of csv=p=0 '" +
                                      copied.string() + "'");
    std::istringstream lines(packets);
    double bytes = 0;
    double first = -1;
    double last = 0;
    for (std::string line; std::getline(lines, line);) {
        double time = 0;
        double size = 0;
        if (std::sscanf(line.c_str(), "%lf,%lf", &time, &size) != 2)
            continue;
        first = first < 0 ? time : std::min(first, time);
        last = std::max(last, time);
        bytes += size;
    }
    ASSERT_GT(last - first, 15.0) << packets.substr(0, 500);
    const double kbits = bytes * 8 / (last - first) / 1000;
    EXPECT_NEAR(kbits, 192.0, 19.2);
}

// A first entry that is no media at all (bytes named .mp3) must not keep the station silent:
// it is passed over as any later one would be.
TEST_F(StationGraphPlayerTest, FirstEntryThatIsNoMediaIsPassedOver) {
    std::vector<std::filesystem::path> files{Folder() / "noise.mp3", Folder() / "next.wav"};
    ASSERT_TRUE(testsupport::MakeTestMedia(files[1], 1, false));
    Write("noise.mp3", std::string(64 * 1024, '\x5a'));
    StartPlaylistStation(files);
    for (auto waited = 0ms; waited < 10s && factory_->log->Files().empty(); waited += 50ms)
        std::this_thread::sleep_for(50ms);
    const auto rendered = factory_->log->Files();
    ASSERT_FALSE(rendered.empty());
    EXPECT_EQ(rendered.front(), files[1].string());
    EXPECT_EQ(CurrentIndex(), 1);
}

} // namespace
