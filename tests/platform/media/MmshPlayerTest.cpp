// Real players against the stream server on loopback: ffmpeg and VLC through a change of
// profile, where a new video player starts, and players kept going while idle, stalled or
// too many connections press on the server.

#include "media/AsfEncoder.h"
#include "media/AsfPacket.h"
#include "media/MmshServer.h"

#include "AsfHeaderProbe.h"
#include "MmshTestClient.h"
#include "PlayerTools.h"
#include "WriterTestSupport.h"
#include "support/ProcessCpu.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

using namespace platform::media;
using namespace std::chrono_literals;
using testsupport::FreeLoopbackPort;
using testsupport::ToolRun;

extern char** environ;

namespace {

// Audio profiles whose sound is the same as the video profile's: a player that keeps the first
// header (ffmpeg) decodes the sound on across the change.
constexpr int kAudioProfile = 19;          // 64StereoAudio
constexpr int kVideoProfile = 8;           // 256Video: the same sound, and 320x240 video
constexpr auto kKeyFrameInterval = 3000ms; // the encoder's

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

class MmshPlayerTest : public testing::Test {
protected:
    void StartServer() {
        port = FreeLoopbackPort();
        MmshServerOptions options;
        options.port = port;
        options.maxUsers = 100;
        options.bindAddress = "127.0.0.1";
        server = std::make_unique<MmshServer>(options, nullptr, nullptr);
    }

    void Encode(int profile, const std::filesystem::path& file) {
        encoder.reset(); // the old one stops before the new one feeds the same server
        AsfEncoderOutput output;
        output.header = [this](std::string header) { server->SetHeader(std::move(header)); };
        output.packet = [this](std::string packet, bool key) {
            server->PushPacket(std::move(packet), key);
        };
        encoder = std::make_unique<AsfEncoder>(SystemProfile(profile), std::move(output));
        if (!file.empty())
            encoder->PlayFile(file);
    }

    std::string Url(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
    }

    // What VLC decoded into `file`: "codec,frames" lines.
    std::string Decoded(const std::filesystem::path& file) {
        return testsupport::RunTool(folder.path(),
                                    "ffprobe -v error -count_frames -show_entries "
                                    "stream=codec_name,nb_read_frames -of csv=p=0 '" +
                                        file.string() + "'")
            .out;
    }

    testsupport::TempFolder folder;
    unsigned short port = 0;
    std::unique_ptr<MmshServer> server;
    std::unique_ptr<AsfEncoder> encoder;
};

int FramesOf(const std::string& decoded, const std::string& codec) {
    const auto at = decoded.find(codec + ",");
    return at == std::string::npos ? 0 : std::atoi(decoded.c_str() + at + codec.size() + 1);
}

// The test server in a process of its own, limited to `openFiles` descriptors.
class ServerProcess {
public:
    // With `headroom`, the limit is lowered once the server runs to what it has open plus that.
    ServerProcess(unsigned short port, int openFiles, int seconds, int headroom = -1) {
        const std::string program = HALVIK_MMSH_TEST_SERVER;
        const auto portText = std::to_string(port);
        const auto limitText = std::to_string(openFiles);
        const auto secondsText = std::to_string(seconds);
        const auto headroomText = std::to_string(headroom);
        char* argv[] = {const_cast<char*>(program.c_str()),
                        const_cast<char*>(portText.c_str()),
                        const_cast<char*>(limitText.c_str()),
                        const_cast<char*>(secondsText.c_str()),
                        headroom < 0 ? nullptr : const_cast<char*>(headroomText.c_str()),
                        nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
    }
    ~ServerProcess() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_t Pid() const noexcept { return pid_; }

private:
    pid_t pid_ = -1;
};

bool Accepting(unsigned short port) {
    try {
        testsupport::MmshTestClient probe(port);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Does the server answer a describe with its header: is its encoder running?
bool Streaming(unsigned short port) {
    try {
        testsupport::MmshTestClient probe(port);
        probe.Send(testsupport::DescribeRequest());
        return probe.ReadHead(2s).find("200 OK") != std::string::npos;
    } catch (const std::exception&) {
        return false;
    }
}

// A connection that is opened and never sends anything, from `from`.
int OpenIdle(unsigned short port, const char* from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    return fd;
}

} // namespace

TEST_F(MmshPlayerTest, FfmpegAndVlcFollowAnAudioToVideoProfileChange) {
    if (!testsupport::HaveVlc())
        GTEST_SKIP() << "VLC is not installed";
    const auto tone = folder / "tone.wav";
    const auto clip = folder / "clip.avi";
    ASSERT_TRUE(testsupport::MakeTestMedia(tone, 30, false));
    ASSERT_TRUE(testsupport::MakeTestMedia(clip, 30, true));
    const auto vlcHome = folder / "vlc";
    testsupport::OpenForVlc(vlcHome);
    StartServer();
    Encode(kAudioProfile, tone);

    auto ffmpeg = std::async(std::launch::async, [&] {
        return testsupport::RunTool(folder.path(),
                                    testsupport::FfmpegDecodeCommand(Url("mmsh"), 10));
    });
    // VLC takes the new header in the middle of its input and plays on, without opening the
    // stream again by itself (no --loop).
    const auto played = vlcHome / "played.ts";
    const auto pidFile = vlcHome / "pid";
    auto vlc = std::async(std::launch::async, [&] {
        return testsupport::RunTool(
            folder.path(),
            "sh -c 'echo $$ > " + pidFile.string() + "; exec timeout 60 " +
                testsupport::VlcCommand(vlcHome) + " " + Url("mms") +
                " --sout \"#transcode{vcodec=mp2v,acodec=mpga}:std{access=file,mux=ts,dst=" +
                played.string() + "}\"'");
    });
    ASSERT_TRUE(Eventually([&] { return server->ClientCount() == 2; }, 20s))
        << "the players did not start";
    std::this_thread::sleep_for(2s);
    Encode(kVideoProfile, clip);
    std::this_thread::sleep_for(10s);
    pid_t vlcPid = 0;
    std::ifstream(pidFile) >> vlcPid;
    ASSERT_GT(vlcPid, 0);
    ::kill(vlcPid, SIGTERM);
    const auto vlcRun = vlc.get();
    const auto decoded = Decoded(played);
    // The output holds the sound before the change and the video profile after it.
    EXPECT_GE(FramesOf(decoded, "mpeg2video"), 50) << decoded << vlcRun.err;
    EXPECT_GE(FramesOf(decoded, "mp2"), 50) << decoded;

    const auto ffmpegRun = ffmpeg.get();
    EXPECT_EQ(ffmpegRun.status, 0) << ffmpegRun.err;
    EXPECT_GE(ffmpegRun.took, 9s) << "ffmpeg stopped early";
    for (const char* failure :
         {"Read data packet", "Invalid data", "Failed to get new header", "Error while decoding"})
        EXPECT_EQ(ffmpegRun.err.find(failure), std::string::npos) << ffmpegRun.err;
}

// A player that joins a stream of sound alone must start with a whole sound frame: the first
// payload it gets of each stream begins a media object (offset into it 0), or the decoder gets
// the end of a frame without its start ("Input packet size too small").
TEST_F(MmshPlayerTest, TenJoinsToAnAudioStreamEachStartAtAMediaObject) {
    const auto song = folder / "song.wav";
    ASSERT_TRUE(testsupport::MakeTestMedia(song, 30, false));
    StartServer();
    Encode(kAudioProfile, song);
    for (int join = 0; join < 10; ++join) {
        // Joins at different places in the packets' frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(130 + 70 * join));
        testsupport::MmshTestClient player(port);
        player.Send(testsupport::PlayRequest());
        ASSERT_NE(player.ReadHead().find("200 OK"), std::string::npos);
        const auto header = player.ReadChunk();
        ASSERT_TRUE(header && header->type == 0x4824);
        ASSERT_FALSE(FindVideoStream(header->payload));
        const auto first = player.ReadChunk();
        ASSERT_TRUE(first && first->type == 0x4424) << "join " << join;
        const auto payloads = testsupport::ReadPacketPayloads(first->payload);
        ASSERT_TRUE(payloads && !payloads->empty()) << "join " << join << ": the first packet cannot be read";
        std::vector<int> seen;
        for (const auto& payload : *payloads) {
            if (std::find(seen.begin(), seen.end(), payload.stream) != seen.end())
                continue;
            seen.push_back(payload.stream);
            EXPECT_TRUE(payload.compressed || payload.offsetIntoObject == 0)
                << "join " << join << ": stream " << payload.stream << " starts " << payload.offsetIntoObject
                << " bytes into a media object";
        }
    }
}

TEST_F(MmshPlayerTest, NewVideoPlayerStartsAtMostOneKeyFrameIntervalBehindLive) {
    const auto clip = folder / "clip.avi";
    ASSERT_TRUE(testsupport::MakeTestMedia(clip, 20, true));
    StartServer();
    Encode(kVideoProfile, clip);
    std::this_thread::sleep_for(8s); // several key frame intervals kept
    testsupport::MmshTestClient player(port);
    player.Send(testsupport::PlayRequest());
    ASSERT_NE(player.ReadHead().find("200 OK"), std::string::npos);
    const auto header = player.ReadChunk();
    ASSERT_TRUE(header);
    const auto video = FindVideoStream(header->payload);
    ASSERT_TRUE(video);
    const auto first = player.ReadChunk();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->type, 0x4424);
    EXPECT_TRUE(HoldsKeyFrameStart(first->payload, *video))
        << "the first packet is no place to start";
    EXPECT_EQ(StartAtJoinPoint(first->payload, *video), first->payload)
        << "video before the key frame";
    const auto firstSend = PacketSendTime(first->payload);
    ASSERT_TRUE(firstSend);
    // What comes at once is the way from that key frame to live; then the stream in real time.
    auto newest = *firstSend;
    const auto burstEnd = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < burstEnd) {
        const auto chunk = player.ReadChunk(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                burstEnd - std::chrono::steady_clock::now()) +
                                            1ms);
        if (!chunk)
            break;
        if (const auto send = PacketSendTime(chunk->payload))
            newest = std::max(newest, *send);
    }
    const auto behind = std::chrono::milliseconds(newest - *firstSend);
    EXPECT_LE(behind, kKeyFrameInterval + 700ms); // the interval, and a packet's span besides
    EXPECT_LE(behind, *FindPreroll(header->payload));
}

TEST_F(MmshPlayerTest, VlcConnectsWithoutReadErrors) {
    if (!testsupport::HaveVlc())
        GTEST_SKIP() << "VLC is not installed";
    const auto vlcHome = folder / "vlc";
    testsupport::OpenForVlc(vlcHome);
    StartServer();
    Encode(21, {});
    const auto played = vlcHome / "played.ts";
    const auto run = testsupport::RunTool(
        folder.path(), "timeout 40 " + testsupport::VlcCommand(vlcHome) +
                           " --run-time=4 --play-and-exit " + Url("mms") +
                           " --sout '#transcode{acodec=mpga}:std{access=file,mux=ts,dst=" +
                           played.string() + "}' vlc://quit");
    EXPECT_EQ(run.err.find("cannot read data"), std::string::npos) << run.err;
    EXPECT_GE(FramesOf(Decoded(played), "mp2"), 40);
}

TEST_F(MmshPlayerTest, IdleConnectionsDoNotKeepAPlayerOut) {
    rlimit ours{};
    ::getrlimit(RLIMIT_NOFILE, &ours);
    if (ours.rlim_max < 2200)
        GTEST_SKIP() << "this process may not open 2,000 connections";
    ours.rlim_cur = ours.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &ours);
    port = FreeLoopbackPort();
    ServerProcess child(port, 1024, 60);
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(Eventually([&] { return Accepting(port); }, 10s));
    std::vector<platform::files::FileDescriptor> idle;
    for (int i = 0; i < 2000; ++i) {
        const auto from = "127.0.0." + std::to_string(2 + i % 20);
        idle.emplace_back(OpenIdle(port, from.c_str()));
    }
    std::this_thread::sleep_for(1s); // the server takes them in
    const double before = testsupport::ProcessCpuSeconds(child.Pid());
    const auto started = std::chrono::steady_clock::now();
    const auto run =
        testsupport::RunTool(folder.path(), testsupport::FfmpegDecodeCommand(Url("mmsh"), 4));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = testsupport::ProcessCpuSeconds(child.Pid()) - before;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_LT(cpu, 0.1 * wall) << cpu << " CPU seconds in " << wall << " s";
}

TEST_F(MmshPlayerTest, OutOfDescriptorsTheServerNeitherSpinsNorLeavesConnectionsWaiting) {
    port = FreeLoopbackPort();
    ServerProcess child(port, 1024, 60, 30);
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(Eventually([&] { return Streaming(port); }, 10s));
    std::this_thread::sleep_for(300ms); // the limit is lowered once the encoder runs
    // Players that take every descriptor the server has left.
    std::vector<std::unique_ptr<testsupport::MmshTestClient>> players;
    for (int i = 0; i < 40; ++i) {
        players.push_back(std::make_unique<testsupport::MmshTestClient>(port));
        players.back()->Send(testsupport::PlayRequest());
    }
    std::this_thread::sleep_for(500ms);
    const double before = testsupport::ProcessCpuSeconds(child.Pid());
    testsupport::MmshTestClient late(port);
    EXPECT_TRUE(late.WaitForClose(2s)) << "a connection waits unanswered";
    std::this_thread::sleep_for(1500ms);
    const double cpu = testsupport::ProcessCpuSeconds(child.Pid()) - before;
    EXPECT_LT(cpu, 0.4) << "CPU seconds while out of descriptors";
}

TEST_F(MmshPlayerTest, StalledPlayersAreDroppedWhileRealPlayersKeepUp) {
    StartServer();
    Encode(21, {});
    ASSERT_TRUE(Eventually([&] { return Accepting(port); }, 5s));
    std::vector<std::unique_ptr<testsupport::MmshTestClient>> stalled;
    for (int i = 0; i < 50; ++i) {
        stalled.push_back(std::make_unique<testsupport::MmshTestClient>(port));
        stalled.back()->SetReceiveBuffer(4096);
        stalled.back()->Send(testsupport::PlayRequest());
    }
    const auto stalledAt = std::chrono::steady_clock::now();
    std::vector<std::future<ToolRun>> players;
    for (int i = 0; i < 20; ++i)
        players.push_back(std::async(std::launch::async, [&] {
            return testsupport::RunTool(folder.path(),
                                        testsupport::FfmpegDecodeCommand(Url("mmsh"), 14));
        }));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        15s - (std::chrono::steady_clock::now() - stalledAt));
    EXPECT_TRUE(Eventually([&] { return server->ClientCount() == 20; }, left))
        << server->ClientCount() << " players left";
    for (auto& player : players) {
        const auto run = player.get();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Started with the others on a busy machine; a player behind by more than the server
        // allows would have been dropped and ended with an error above.
        EXPECT_LT(run.took, 30s) << "a player fell behind";
    }
}
