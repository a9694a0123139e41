// Does the server hand out a static file as fast as a tuned static-file server? A 33 KB file
// under /files/, fetched over 50 keep-alive connections from two source addresses, from the
// server as it runs (its own controller, access list and folders) and from nginx serving the
// same file, in turns. The servers run on the first half of the cores the bench is given (run
// it under taskset, e.g. taskset -c 4-7), nginx with one worker per core, and the load
// generator on the other half, whose busy share is printed: well below 100 %, the client waited
// for the server, so the server set the rate. Prints each side's median rate and latency, the
// ratio of each round and their spread and, on the last line, the median ratio and the goal.
//
//   bench_static [seconds per turn, default 3] [signed-in sessions, default 0]
//
// With sessions, that many users first sign in against 100,000-row catalogues, as a busy
// household server holds them while files are fetched.

#include "HalvikFixture.h"
#include "LoadClient.h"
#include "Nginx.h"

#include "Alternated.h"
#include "Cores.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kTurns = 7;
constexpr std::size_t kFileBytes = 33 * 1024;
constexpr double kGoal = 0.8;
constexpr int kCatalogueRows = 100000;
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t length = sizeof where;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &length);
    ::close(fd);
    return ntohs(where.sin_port);
}

double ProcessCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// One turn's figures and the server's CPU time per answer, in microseconds.
struct Turn {
    bench::LoadFigures load;
    double cpuPerAnswer = 0;
};

double PerAnswer(double cpuSeconds, const bench::LoadFigures& load) {
    return load.answers > 0 ? cpuSeconds * 1e6 / static_cast<double>(load.answers) : 0.0;
}

// Signs `count` users in, 50 to an address as from many homes, on four threads.
int SignInSessions(int port, int count) {
    std::atomic<int> next{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                httplib::Client client("127.0.0.1", port);
                client.set_interface("127.0.1." + std::to_string(1 + i / 50));
                auto start = client.Get("/", {{"User-Agent", kAgent}});
                if (!start || start->status != 200) {
                    ++failures;
                    continue;
                }
                const auto cookie = start->get_header_value("Set-Cookie");
                httplib::Params fields{{"_token", bench::TokenOf(start->body)},
                                       {"_event", "RegionLogin.IWRegion1.bbSignIn"},
                                       {"_arg", ""},
                                       {"RegionLogin.IWRegion1.eUsername", "user" + std::to_string(i)},
                                       {"RegionLogin.IWRegion1.ePassword", "pw"}};
                auto signedIn = client.Post("/", {{"User-Agent", kAgent}, {"Cookie", cookie.substr(0, cookie.find(';'))}},
                                            fields);
                // Signed in, the post's answer is the address of the first page.
                failures += !signedIn || signedIn->status != 303;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    return failures;
}

bench::LoadFigures Load(int port, std::chrono::milliseconds duration, const std::vector<int>& cores) {
    bench::LoadPlan plan;
    plan.port = port;
    plan.target = "/files/static.htm";
    plan.connections = 50;
    plan.threads = std::max<int>(1, static_cast<int>(cores.size()));
    plan.cores = cores;
    plan.sourceAddresses = {0x7F000002u, 0x7F000003u};  // 127.0.0.2 and 127.0.0.3
    plan.duration = duration;
    return bench::RunLoad(plan);
}

std::vector<double> Rates(const std::vector<Turn>& turns) {
    std::vector<double> rates;
    for (const auto& turn : turns)
        rates.push_back(turn.load.perSecond);
    return rates;
}

std::uint64_t Failures(const std::vector<Turn>& turns) {
    std::uint64_t failures = 0;
    for (const auto& turn : turns)
        failures += turn.load.failures;
    return failures;
}

void Print(const char* who, const std::vector<Turn>& turns, std::size_t clientCores) {
    std::vector<double> p50s, p99s, cpu, busy;
    for (const auto& turn : turns) {
        p50s.push_back(turn.load.p50);
        p99s.push_back(turn.load.p99);
        cpu.push_back(turn.cpuPerAnswer);
        busy.push_back(turn.load.ClientBusy(clientCores) * 100);
    }
    const auto rates = Rates(turns);
    std::printf("%-8s %8.0f req/s (median of %zu turns: %.0f-%.0f)  p50 %5.2f ms  p99 %5.2f ms  "
                "%5.1f us server CPU per answer  client busy %3.0f %%  %zu bytes  %llu failed\n",
                who, bench::Median(rates), turns.size(), *std::min_element(rates.begin(), rates.end()),
                *std::max_element(rates.begin(), rates.end()), bench::Median(p50s), bench::Median(p99s),
                bench::Median(cpu), bench::Median(busy), turns.back().load.bodyBytes,
                static_cast<unsigned long long>(Failures(turns)));
}

} // namespace

int main(int argc, char** argv) {
    const auto binary = bench::Nginx::Find();
    if (!binary) {
        std::printf("nginx is not installed: the static-file bench is skipped (install nginx-light)\n");
        return 0;
    }
    const std::chrono::milliseconds turn(argc > 1 ? std::atoi(argv[1]) * 1000 : 3000);
    const int sessions = argc > 2 ? std::atoi(argv[2]) : 0;
    const auto folder = fs::temp_directory_path() / ("halvik-bench-static-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Files");
    fs::create_directories(folder / "nginx" / "root" / "files");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    InitAppPathsFor(folder);
    if (sessions > 0) {
        bench::WriteCatalogues(folder, kCatalogueRows);
        bench::WriteAccounts(folder, sessions, "AudioAccess=\"TRUE\" VideoAccess=\"TRUE\" ImageAccess=\"TRUE\"");
    }
    std::string content(kFileBytes, ' ');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = "abcdefghijklmnopqrstuvwxyz0123456789\n"[i % 37];
    std::ofstream(folder / "Files" / "static.htm") << content;
    // The same file, so both read it from the same cached pages.
    fs::create_hard_link(folder / "Files" / "static.htm", folder / "nginx" / "root" / "files" / "static.htm");

    // The servers (and nginx, forked from here) on their cores; the client on the others.
    const bench::CoreSplit cores = bench::SplitCores();
    bench::RunOn(cores.server);
    std::vector<Turn> ours, theirs;
    std::vector<double> ratios;
    {
        bench::HalvikServer server;
        if (sessions > 0) {
            const int failed = SignInSessions(server.port, sessions);
            std::printf("%d sessions signed in against %d-row catalogues, %d failed\n", sessions - failed,
                        kCatalogueRows, failed);
        }
        const int nginxPort = FreePort();
        bench::Nginx nginx(*binary, folder / "nginx" / "root", folder / "nginx", nginxPort,
                           static_cast<int>(cores.server.size()));
        Load(server.port, std::chrono::milliseconds(500), cores.client);  // warm both up
        Load(nginxPort, std::chrono::milliseconds(500), cores.client);
        for (int t = 0; t < kTurns; ++t) {
            // Our server runs in this process: its CPU is the process's less the client's.
            const double before = ProcessCpuSeconds();
            auto load = Load(server.port, turn, cores.client);
            const double used = ProcessCpuSeconds() - before - load.clientCpuSeconds;
            ours.push_back({load, PerAnswer(used, load)});
            const double nginxBefore = nginx.CpuSeconds();
            load = Load(nginxPort, turn, cores.client);
            theirs.push_back({load, PerAnswer(nginx.CpuSeconds() - nginxBefore, load)});
            ratios.push_back(load.perSecond > 0 ? ours.back().load.perSecond / load.perSecond : 0.0);
            std::printf("turn %d: Halvik %6.0f req/s %5.1f us CPU per answer (client busy %3.0f %%), nginx %6.0f "
                        "req/s %5.1f us (client busy %3.0f %%): %.2fx\n",
                        t, ours.back().load.perSecond, ours.back().cpuPerAnswer,
                        ours.back().load.ClientBusy(cores.client.size()) * 100, theirs.back().load.perSecond,
                        theirs.back().cpuPerAnswer, theirs.back().load.ClientBusy(cores.client.size()) * 100,
                        ratios.back());
        }
    }
    fs::remove_all(folder);

    std::printf("%zu-byte file, 50 connections from 2 addresses, %d turns of %lld ms each; servers on %zu "
                "cores, client on %zu others\n",
                kFileBytes, kTurns, static_cast<long long>(turn.count()), cores.server.size(), cores.client.size());
    Print("Halvik", ours, cores.client.size());
    Print("nginx", theirs, cores.client.size());
    const double ratio = bench::Median(ratios);
    std::printf("static file rate against nginx %.2fx, median of the %zu rounds' ratios (spread %.2f-%.2f) "
                "(goal >= %.1fx): %s\n",
                ratio, ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kGoal,
                bench::Verdict(ratio >= kGoal && Failures(ours) == 0));
    return 0;
}
