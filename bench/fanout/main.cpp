// How much CPU does one 128 kbit/s WMA2 station take to serve 1, 100 and 500 players, beside
// VLC serving the same file the same way in the same run? Our server runs in a child process
// (writer + network sink), VLC as an unprivileged user; both are measured by the CPU time of
// their process tree over the same window, while in-process readers parse every chunk and one
// real ffmpeg decodes throughout.
//
//   bench_fanout [seconds per run, default 10]

#include "FanoutReaders.h"
#include "support/ProcessCpu.h"

#include "media/AsfEncoder.h"
#include "media/GstInit.h"
#include "media/MmshServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

unsigned short FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t size = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
    ::close(fd);
    return ntohs(where.sin_port);
}

bool Accepting(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &where.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return ok;
}

// User plus system CPU seconds of `pid` and every process below it.
double TreeCpuSeconds(pid_t pid) {
    double total = testsupport::ProcessCpuSeconds(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t child = 0;
        while (children >> child)
            total += TreeCpuSeconds(child);
    }
    return total;
}

pid_t Spawn(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Our station: the writer playing the file into the network sink, until killed.
pid_t StartOurServer(const std::filesystem::path& wav, unsigned short port, int players) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    platform::media::MmshServerOptions options;
    options.port = port;
    options.maxUsers = static_cast<std::uint32_t>(players + 10);
    options.bindAddress = "127.0.0.1";
    platform::media::MmshServer sink(options, nullptr, nullptr);
    platform::media::AsfEncoderOutput output;
    output.header = [&](std::string header) { sink.SetHeader(std::move(header)); };
    output.packet = [&](std::string packet, bool key) { sink.PushPacket(std::move(packet), key); };
    platform::media::AsfEncoder writer(platform::media::SystemProfile(21), output);
    writer.PlayFile(wav);
    for (;;)
        ::pause();
}

pid_t StartVlc(const std::filesystem::path& folder, const std::filesystem::path& wav, unsigned short port,
               int seconds) {
    std::vector<std::string> command;
    if (::geteuid() == 0)
        command = {"runuser", "-u", "nobody", "--"};
    const std::vector<std::string> vlc = {
        "env", "HOME=" + folder.string(), "cvlc", "-I", "dummy", wav.string(),
        "--sout", "#transcode{acodec=wma2,ab=128,channels=2,samplerate=44100}:std{access=mmsh,mux=asfh,dst=127.0.0.1:" +
                      std::to_string(port) + "}",
        "--run-time=" + std::to_string(seconds), "vlc://quit"};
    command.insert(command.end(), vlc.begin(), vlc.end());
    return Spawn(command);
}

struct RunFigures {
    double cpuMsPerSecond = -1;
    int realTime = 0;
    int players = 0;
    bool ffmpegOk = false;
};

RunFigures Measure(pid_t server, unsigned short port, int players, std::chrono::milliseconds window) {
    RunFigures figures;
    figures.players = players;
    for (int i = 0; i < 200 && !Accepting(port); ++i)
        std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s); // the stream has started before the players come
    const auto decodeSeconds = std::chrono::duration_cast<std::chrono::seconds>(window).count() - 1;
    auto ffmpeg = std::async(std::launch::async, [&] {
        const auto started = std::chrono::steady_clock::now();
        const auto command = "ffmpeg -nostdin -v error -i mmsh://127.0.0.1:" + std::to_string(port) + "/ -t " +
                             std::to_string(decodeSeconds) + " -f null - >/dev/null 2>&1";
        const bool ok = std::system(command.c_str()) == 0;
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return ok && took < static_cast<double>(decodeSeconds) + 4.0;
    });
    const double cpuBefore = TreeCpuSeconds(server);
    const auto results = RunReaders(port, players, window);
    const double cpuAfter = TreeCpuSeconds(server);
    figures.cpuMsPerSecond = (cpuAfter - cpuBefore) * 1000.0 / std::chrono::duration<double>(window).count();
    for (const auto& result : results)
        figures.realTime += KeptRealTime(result, window) ? 1 : 0;
    figures.ffmpegOk = ffmpeg.get();
    return figures;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(50ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(4, std::atoi(argv[1])) : 10;
    const auto window = std::chrono::milliseconds(seconds * 1000);
    char pattern[] = "/tmp/halvik-fanout-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::filesystem::permissions(folder, std::filesystem::perms::all); // VLC runs as nobody
    const auto wav = folder / "station.wav";
    const auto length = std::to_string(seconds + 20);
    const auto make = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length +
                      " -f lavfi -i anoisesrc=d=" + length + ":a=0.1 -filter_complex amix=inputs=2 -ac 2 '" +
                      wav.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the test file\n");
        return 1;
    }
    std::filesystem::permissions(wav, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const bool haveVlc = std::system("command -v cvlc >/dev/null 2>&1") == 0;

    std::printf("128 kbit/s WMA2 station, %d s per run; CPU = server process tree, ms per second of stream\n",
                seconds);
    std::printf("%8s  %-7s %10s  %-14s %-7s\n", "players", "server", "cpu ms/s", "real time", "ffmpeg");
    int exitCode = 0;
    for (int players : {1, 100, 500}) {
        const auto port = FreePort();
        const pid_t ours = StartOurServer(wav, port, players);
        const auto our = Measure(ours, port, players, window);
        Stop(ours);
        std::printf("%8d  %-7s %10.1f  %4d/%-9d %-7s\n", players, "halvik", our.cpuMsPerSecond, our.realTime,
                    players, our.ffmpegOk ? "ok" : "FAILED");
        if (our.realTime != players || !our.ffmpegOk)
            exitCode = 2;
        if (!haveVlc)
            continue;
        const auto vlcPort = FreePort();
        const pid_t vlc = StartVlc(folder, wav, vlcPort, seconds + 10);
        const auto reference = Measure(vlc, vlcPort, players, window);
        Stop(vlc);
        std::printf("%8d  %-7s %10.1f  %4d/%-9d %-7s  ratio %.2f\n", players, "vlc", reference.cpuMsPerSecond,
                    reference.realTime, players, reference.ffmpegOk ? "ok" : "FAILED",
                    reference.cpuMsPerSecond > 0 ? our.cpuMsPerSecond / reference.cpuMsPerSecond : 0.0);
    }
    if (!haveVlc)
        std::printf("VLC (cvlc) not installed: no reference figures\n");
    std::filesystem::remove_all(folder);
    return exitCode;
}
