// Does a flood of misses under /files/ slow other visitors down? The files folder holds 20,000
// thumbnails and copies, as after a long day of browsing pictures. One visitor fetches a small
// file over one keep-alive connection, alone and then while 30 connections from another
// address ask for names that are not there and names in the wrong case, in turns. Prints the
// visitor's median and 99th-percentile latency alone and under the flood, the flood's own rate,
// and on the last line the ratio of the medians and the goal.
//
//   bench_files_flood [seconds per turn, default 3]

#include "HalvikFixture.h"
#include "LoadClient.h"

#include "Alternated.h"
#include "Cores.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kTurns = 5;
constexpr int kEntries = 20000;
constexpr double kGoal = 3.0;

bench::LoadPlan Visitor(int port, std::chrono::milliseconds duration, const std::vector<int>& cores) {
    bench::LoadPlan plan;
    plan.port = port;
    plan.target = "/files/static.htm";
    plan.connections = 1;
    plan.threads = 1;
    plan.cores = cores;
    plan.sourceAddresses = {0x7F000002u};  // 127.0.0.2
    plan.duration = duration;
    return plan;
}

// Misses of many names and hits in the wrong case, from one address.
bench::LoadPlan Flood(int port, std::chrono::milliseconds duration, const std::vector<int>& cores) {
    bench::LoadPlan plan;
    plan.port = port;
    plan.connections = 30;  // within what one address may hold
    plan.threads = std::max<int>(1, static_cast<int>(cores.size()));
    plan.cores = cores;
    plan.sourceAddresses = {0x7F000003u};  // 127.0.0.3
    plan.duration = duration;
    auto sent = std::make_shared<std::atomic<unsigned>>(0);
    plan.conversation = [sent](int, std::string_view) -> std::optional<bench::NextRequest> {
        const unsigned n = (*sent)++;
        const std::string target = n % 4 == 3 ? "/files/STATIC.HTM" : "/files/nothing" + std::to_string(n) + ".gif";
        return bench::NextRequest{"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true};
    };
    return plan;
}

} // namespace

int main(int argc, char** argv) {
    const std::chrono::milliseconds turn(argc > 1 ? std::atoi(argv[1]) * 1000 : 3000);
    const auto folder = fs::temp_directory_path() / ("halvik-bench-flood-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Files");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    InitAppPathsFor(folder);
    std::ofstream(folder / "Files" / "static.htm") << std::string(2048, 'x');
    char name[48];
    for (int i = 0; i < kEntries; ++i) {
        std::snprintf(name, sizeof name, "$IMGLX%016x_80x80.bmp", i * 2654435761u);
        std::ofstream(folder / "Files" / name) << "BM";
    }

    const bench::CoreSplit cores = bench::SplitCores();
    bench::RunOn(cores.server);
    std::vector<double> quietP50, quietP99, floodP50, floodP99, floodRates;
    {
        bench::HalvikServer server;
        bench::RunLoad(Visitor(server.port, std::chrono::milliseconds(500), cores.client));  // warm up
        bench::RunLoad(Flood(server.port, std::chrono::milliseconds(500), cores.client));
        for (int t = 0; t < kTurns; ++t) {
            const auto quiet = bench::RunLoad(Visitor(server.port, turn, cores.client));
            quietP50.push_back(quiet.p50);
            quietP99.push_back(quiet.p99);
            auto flood = std::async(std::launch::async,
                                    [&] { return bench::RunLoad(Flood(server.port, turn, cores.client)); });
            const auto visited = bench::RunLoad(Visitor(server.port, turn, cores.client));
            const auto flooded = flood.get();
            floodP50.push_back(visited.p50);
            floodP99.push_back(visited.p99);
            floodRates.push_back(flooded.perSecond);
            if (quiet.failures + visited.failures > 0)
                std::printf("turn %d: %llu of the visitor's answers failed\n", t,
                            static_cast<unsigned long long>(quiet.failures + visited.failures));
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    std::printf("%d entries in Files/, %d turns of %lld ms\n", kEntries + 1, kTurns,
                static_cast<long long>(turn.count()));
    std::printf("visitor alone         p50 %6.2f ms  p99 %6.2f ms\n", bench::Median(quietP50), bench::Median(quietP99));
    std::printf("visitor under flood   p50 %6.2f ms  p99 %6.2f ms  (flood %.0f req/s)\n", bench::Median(floodP50),
                bench::Median(floodP99), bench::Median(floodRates));
    const double ratio = bench::Median(quietP50) > 0 ? bench::Median(floodP50) / bench::Median(quietP50) : 0.0;
    std::printf("median under flood / alone: %.2fx (goal <= %.1fx: %s)\n", ratio, kGoal,
                bench::Verdict(ratio <= kGoal));
    return 0;
}
