// How much CPU does one 128 kbit/s WMA2 station take to serve 1, 100 and 500 players, beside
// VLC 3 serving the same stream (same file, codec, bit rate and packet size)? Both servers run
// for the whole bench, each in processes of its own; each is measured by the CPU time of its
// process tree over windows of the same length, taken in turns (which one goes first
// alternates), once its players have joined, while in-process readers parse every chunk and
// one real ffmpeg decodes throughout. The medians of the windows are compared.
//
//   bench_fanout [seconds per window at 500 players, default 3]

#include "FanoutReaders.h"
#include "StreamServers.h"
#include "TreeCpu.h"

#include "Alternated.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double kGoal = 0.6; // our CPU over VLC's at 500 players

struct Round {
    int players;
    int windows;
    std::chrono::milliseconds window;
};

struct Server {
    const char* name;
    pid_t pid;
    unsigned short port;
};

struct WindowFigures {
    double cpuMsPerSecond = 0;
    int realTime = 0;               // readers that kept real time
    double packetsPerSecond = 0;    // data chunks per reader and second, the join's burst included
    bool ffmpegOk = false;
};

// Joining costs a server more than a second of serving (VLC's far more than ours): the players
// connect and settle first, and the window measures them being served.
constexpr auto kSettle = 1000ms;

WindowFigures MeasureWindow(const Server& server, int players, std::chrono::milliseconds window) {
    const auto decodeSeconds = std::chrono::duration_cast<std::chrono::seconds>(kSettle + window).count() - 1;
    auto ffmpeg = std::async(std::launch::async, [&] {
        const auto started = std::chrono::steady_clock::now();
        const auto command = "ffmpeg -nostdin -v error -i mmsh://127.0.0.1:" + std::to_string(server.port) +
                             "/ -t " + std::to_string(decodeSeconds) + " -f null - >/dev/null 2>&1";
        const bool ok = std::system(command.c_str()) == 0;
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return ok && took < static_cast<double>(decodeSeconds) + 4.0;
    });
    TreeCpu before;
    auto started = std::chrono::steady_clock::now();
    const auto results = RunReaders(server.port, players, kSettle, window, [&] {
        before = ReadTreeCpu(server.pid);
        started = std::chrono::steady_clock::now();
    });
    const auto after = ReadTreeCpu(server.pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    WindowFigures figures;
    figures.cpuMsPerSecond = CpuSecondsBetween(before, after) * 1000.0 / seconds;
    double chunks = 0;
    for (const auto& result : results) {
        figures.realTime += KeptRealTime(result, kSettle + window) ? 1 : 0;
        chunks += static_cast<double>(result.dataChunks);
    }
    const double readSeconds = std::chrono::duration<double>(kSettle + window).count();
    figures.packetsPerSecond = chunks / readSeconds / static_cast<double>(players);
    figures.ffmpegOk = ffmpeg.get();
    return figures;
}

// The windows of one server at one player count, summed up: the median CPU, the worst window.
struct Summary {
    std::vector<double> cpu;
    std::vector<double> packets;
    int worstRealTime = -1;
    bool ffmpegOk = true;

    void Add(const WindowFigures& figures) {
        cpu.push_back(figures.cpuMsPerSecond);
        packets.push_back(figures.packetsPerSecond);
        worstRealTime = worstRealTime < 0 ? figures.realTime : std::min(worstRealTime, figures.realTime);
        ffmpegOk = ffmpegOk && figures.ffmpegOk;
    }
    double Cpu() const { return bench::Median(cpu); }
};

void PrintRow(int players, const char* name, const Summary& summary) {
    std::printf("%8d  %-7s %9.1f  %9.2f  %4d/%-8d %-7s", players, name, summary.Cpu(), bench::Median(summary.packets),
                summary.worstRealTime, players, summary.ffmpegOk ? "ok" : "FAILED");
}

std::filesystem::path MakeStationFile(const std::filesystem::path& folder, int seconds) {
    const auto wav = folder / "station.wav";
    const auto length = std::to_string(seconds);
    const auto make = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" + length +
                      " -f lavfi -i anoisesrc=d=" + length + ":a=0.1 -filter_complex amix=inputs=2 -ac 2 '" +
                      wav.string() + "'";
    if (std::system(make.c_str()) != 0)
        return {};
    std::filesystem::permissions(wav, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    return wav;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    const std::vector<Round> rounds = {{1, 2, 2s}, {100, 2, 2s}, {500, 3, std::chrono::seconds(seconds)}};
    int total = 0;
    for (const auto& round : rounds)
        total += 2 * round.windows *
                 static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(kSettle + round.window).count());
    const int streamSeconds = total + 60; // room for starting and connecting

    char pattern[] = "/tmp/halvik-fanout-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    std::filesystem::permissions(folder, std::filesystem::perms::all); // VLC runs as nobody
    const auto wav = MakeStationFile(folder, streamSeconds);
    if (wav.empty()) {
        std::fprintf(stderr, "ffmpeg could not make the test file\n");
        return 1;
    }
    std::vector<Server> servers;
    const auto ourPort = FreeLoopbackPort();
    servers.push_back({"halvik", StartOurServer(wav, ourPort, 510), ourPort});
    if (VlcInstalled()) {
        const auto vlcPort = FreeLoopbackPort();
        servers.push_back({"vlc", StartVlc(folder, wav, vlcPort, streamSeconds), vlcPort});
    }
    std::vector<std::future<bool>> streaming;
    for (const auto& server : servers)
        streaming.push_back(std::async(std::launch::async, [&server] { return WaitForStream(server.port, 30s); }));
    bool started = true;
    for (auto& stream : streaming)
        started = stream.get() && started;

    std::printf("128 kbit/s WMA2 station, 3,200-byte packets; CPU = server process tree, ms per second, median of "
                "alternated windows\n");
    std::printf("%8s  %-7s %9s  %9s  %-13s %-7s\n", "players", "server", "cpu ms/s", "packets/s", "real time",
                "ffmpeg");
    int exitCode = started ? 0 : 2;
    double ratioAt500 = 0;
    for (const auto& round : rounds) {
        if (!started)
            break;
        std::vector<Summary> summaries(servers.size());
        for (int window = 0; window < round.windows; ++window) {
            for (std::size_t turn = 0; turn < servers.size(); ++turn) {
                const auto which = window % 2 == 0 ? turn : servers.size() - 1 - turn;
                summaries[which].Add(MeasureWindow(servers[which], round.players, round.window));
            }
        }
        PrintRow(round.players, servers[0].name, summaries[0]);
        std::printf("\n");
        if (summaries[0].worstRealTime != round.players || !summaries[0].ffmpegOk)
            exitCode = 2;
        if (servers.size() < 2)
            continue;
        const double ratio = summaries[1].Cpu() > 0 ? summaries[0].Cpu() / summaries[1].Cpu() : 0.0;
        PrintRow(round.players, servers[1].name, summaries[1]);
        std::printf("  ratio %.2f\n", ratio);
        if (round.players == 500)
            ratioAt500 = ratio;
    }
    for (const auto& server : servers)
        Stop(server.pid);
    std::filesystem::remove_all(folder);
    if (!started)
        std::printf("a server did not start streaming within 30 s: nothing measured\n");
    else if (servers.size() < 2)
        std::printf("VLC (cvlc) not installed: no reference, goal (<= %.2fx VLC's CPU at 500 players) not checked\n",
                    kGoal);
    else
        std::printf("500 players: CPU %.2fx VLC's (goal <= %.2fx): %s\n", ratioAt500, kGoal,
                    bench::Verdict(ratioAt500 > 0 && ratioAt500 <= kGoal));
    return exitCode;
}
