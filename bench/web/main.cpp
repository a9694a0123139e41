// Does a page holding a 200-row data grid keep up with static files? 50 concurrent sessions
// post back a grid page, and in turns with them 50 keep-alive connections fetch a static file of
// the same size from /files/ (through the light epoll load generator: blocking clients would
// limit the static rate themselves). The server runs on the first half of the cores the bench is given (run it
// under taskset, e.g. taskset -c 4-7) and the clients on the other half, whose busy share is
// printed: well below 100 %, the clients waited for the server, which set the rate. Prints the
// median rate of the turns, latency percentiles of both, and the ratio of each pair of turns
// with its spread. Goal: the dynamic page at least half the static rate (median of the turns'
// ratios), and its p99 under 50 ms.

#include "Alternated.h"
#include "Cores.h"
#include "LoadClient.h"

#include "GridBench.h"

#include "web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace platform::web;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 50;
constexpr int kTurns = 5;
constexpr auto kPhase = std::chrono::seconds(2);
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

struct Figures {
    double clientBusy = 0;          // share of the client cores the clients used
    double perSecond = 0;
    double p50 = 0, p90 = 0, p99 = 0;
    std::size_t bytes = 0;
    int failures = 0;
    double serverCpuPerAnswer = 0;  // microseconds: the process's CPU less the clients' own
};

double CpuSeconds(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

Figures Summarise(std::vector<double>& latencies, double seconds, std::size_t bytes, int failures) {
    Figures f;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, std::size_t(q * latencies.size()))];
    };
    f.perSecond = latencies.size() / seconds;
    f.p50 = at(0.50);
    f.p90 = at(0.90);
    f.p99 = at(0.99);
    f.bytes = bytes;
    f.failures = failures;
    return f;
}

// Runs `kClients` threads for one phase of `kPhase`; each calls `request(client, state)` with
// its own client and state until time is up. Adds the latencies in milliseconds to `all`.
template <class State, class Request>
Figures RunPhase(const std::vector<int>& clientCores, std::vector<State>& states, Request request,
                 std::vector<double>& all) {
    std::vector<std::vector<double>> perClient(kClients);
    std::atomic<int> failures{0};
    std::atomic<std::size_t> lastBytes{0};
    std::vector<double> clientCpu(kClients);
    std::vector<std::thread> threads;
    const double processCpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto end = Clock::now() + kPhase;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            bench::RunOn(clientCores);
            auto& client = *states[c].client;
            const double cpuBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            while (Clock::now() < end) {
                const auto start = Clock::now();
                const std::size_t bytes = request(client, states[c]);
                const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start);
                if (bytes == 0)
                    ++failures;
                else
                    lastBytes = bytes;
                perClient[c].push_back(took.count());
            }
            clientCpu[c] = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
        });
    }
    for (auto& thread : threads)
        thread.join();
    double serverCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore;
    double clientsCpu = 0;
    for (double used : clientCpu)
        clientsCpu += used;
    serverCpu -= clientsCpu;
    std::vector<double> latencies;
    for (auto& list : perClient)
        latencies.insert(latencies.end(), list.begin(), list.end());
    all.insert(all.end(), latencies.begin(), latencies.end());
    Figures figures = Summarise(latencies, std::chrono::duration<double>(kPhase).count(), lastBytes, failures);
    figures.serverCpuPerAnswer = latencies.empty() ? 0.0 : serverCpu * 1e6 / static_cast<double>(latencies.size());
    figures.clientBusy = clientsCpu / (std::chrono::duration<double>(kPhase).count() *
                                       static_cast<double>(std::max<std::size_t>(1, clientCores.size())));
    return figures;
}

// A client as a browser keeps it: one connection, kept open, from a loopback address of its
// household (the listener holds at most 32 connections per address).
std::unique_ptr<httplib::Client> BrowserClient(int port, int c) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_interface("127.0.0." + std::to_string(2 + c % 8));
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    return client;
}

struct Postback {
    std::unique_ptr<httplib::Client> client;
    std::string cookie;
    std::string token;
};

// One turn of the static file over 50 connections from eight addresses of a household.
Figures FetchStatic(int port, const std::vector<int>& clientCores, std::vector<double>& p99s) {
    bench::LoadPlan plan;
    plan.port = port;
    plan.target = "/files/static.htm";
    plan.connections = kClients;
    plan.threads = std::max<int>(1, static_cast<int>(clientCores.size()));
    plan.cores = clientCores;
    for (std::uint32_t a = 2; a < 10; ++a)
        plan.sourceAddresses.push_back(0x7F000000u + a);
    plan.duration = std::chrono::duration_cast<std::chrono::milliseconds>(kPhase);
    const double processCpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const bench::LoadFigures load = bench::RunLoad(plan);
    const double serverCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore - load.clientCpuSeconds;
    Figures f;
    f.perSecond = load.perSecond;
    f.p50 = load.p50;
    f.p90 = load.p90;
    f.p99 = load.p99;
    f.bytes = load.bodyBytes;
    f.failures = static_cast<int>(load.failures);
    f.serverCpuPerAnswer = load.answers > 0 ? serverCpu * 1e6 / static_cast<double>(load.answers) : 0.0;
    f.clientBusy = load.ClientBusy(std::max<std::size_t>(1, clientCores.size()));
    p99s.push_back(load.p99);
    return f;
}

// The median of each figure of `turns`.
Figures Medians(const std::vector<Figures>& turns) {
    std::vector<double> rates, p50s, p90s, p99s, cpu, busy;
    Figures all;
    for (const auto& turn : turns) {
        rates.push_back(turn.perSecond);
        p50s.push_back(turn.p50);
        p90s.push_back(turn.p90);
        p99s.push_back(turn.p99);
        cpu.push_back(turn.serverCpuPerAnswer);
        busy.push_back(turn.clientBusy);
        all.failures += turn.failures;
    }
    all.perSecond = bench::Median(rates);
    all.p50 = bench::Median(p50s);
    all.p90 = bench::Median(p90s);
    all.p99 = bench::Median(p99s);
    all.serverCpuPerAnswer = bench::Median(cpu);
    all.clientBusy = bench::Median(busy);
    all.bytes = turns.back().bytes;
    return all;
}

std::string TokenOf(const std::string& page) {
    static const std::string marker = "name=\"_token\" value=\"";
    const auto at = page.find(marker);
    return at == std::string::npos ? std::string() : page.substr(at + marker.size(), 32);
}

// The median rate of `turns`, with the percentiles of all their latencies.
Figures Pooled(const std::vector<Figures>& turns, std::vector<double>& latencies) {
    std::vector<double> rates, cpu, busy;
    int failures = 0;
    for (const auto& turn : turns) {
        rates.push_back(turn.perSecond);
        cpu.push_back(turn.serverCpuPerAnswer);
        busy.push_back(turn.clientBusy);
        failures += turn.failures;
    }
    Figures all = Summarise(latencies, 1.0, turns.back().bytes, failures);
    all.perSecond = bench::Median(rates);
    all.serverCpuPerAnswer = bench::Median(cpu);
    all.clientBusy = bench::Median(busy);
    return all;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-22s %9.0f req/s   p50 %6.2f ms   p90 %6.2f ms   p99 %6.2f ms   %7zu bytes   %d failed   "
                "server CPU %5.1f us per answer   clients busy %3.0f %%\n",
                what, f.perSecond, f.p50, f.p90, f.p99, f.bytes, f.failures, f.serverCpuPerAnswer,
                f.clientBusy * 100);
}

} // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path() / ("halvik-bench-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Files");
    // The server's threads start from here and keep these cores; the clients take the others.
    const bench::CoreSplit cores = bench::SplitCores();
    bench::RunOn(cores.server);
    bench::GridController controller;
    WebServerSettings settings;
    settings.folders = {folder / "Files", folder / "Templates"};
    settings.host = "127.0.0.1";
    WebServer server(controller, settings);
    const int port = server.StartHttp(0);

    // A static file as large as the grid page.
    httplib::Client probe("127.0.0.1", port);
    auto first = probe.Get("/", {{"User-Agent", kAgent}});
    if (!first || first->status != 200) {
        std::fprintf(stderr, "the grid page did not load\n");
        return 1;
    }
    std::ofstream(folder / "Files" / "static.htm") << std::string(first->body.size(), 'x');

    std::vector<Postback> browsers(kClients);
    for (int c = 0; c < kClients; ++c) {
        auto& state = browsers[c];
        state.client = BrowserClient(port, c);
        auto start = state.client->Get("/", {{"User-Agent", kAgent}});
        if (start) {
            const auto cookie = start->get_header_value("Set-Cookie");
            state.cookie = cookie.substr(0, cookie.find(';'));
            state.token = TokenOf(start->body);
        }
    }
    const auto postback = [](httplib::Client& client, Postback& state) -> std::size_t {
        httplib::Params fields{{"_token", state.token}, {"_event", "btnRefresh"}, {"_arg", ""}};
        auto result = client.Post("/", {{"User-Agent", kAgent}, {"Cookie", state.cookie}}, fields);
        // The post's answer is the address of its page, which a browser loads at once.
        if (result && result->status == 303)
            result = client.Get(result->get_header_value("Location"), {{"User-Agent", kAgent}, {"Cookie", state.cookie}});
        if (!result) {
            std::fprintf(stderr, "postback failed: %s\n", httplib::to_string(result.error()).c_str());
            return 0;
        }
        if (result->status != 200)
            return 0;
        state.token = TokenOf(result->body);
        return state.token.empty() ? 0 : result->body.size();
    };
    // The two phases in turns, so that both see the same machine; the medians of their rates.
    std::vector<Figures> dynamicTurns, fixedTurns;
    std::vector<double> dynamicLatencies, fixedP99s, ratios;
    for (int turn = 0; turn < kTurns; ++turn) {
        dynamicTurns.push_back(RunPhase(cores.client, browsers, postback, dynamicLatencies));
        fixedTurns.push_back(FetchStatic(port, cores.client, fixedP99s));
        const Figures& d = dynamicTurns.back();
        const Figures& f = fixedTurns.back();
        ratios.push_back(f.perSecond > 0 ? d.perSecond / f.perSecond : 0.0);
        std::printf("turn %d: grid page %6.0f req/s %6.1f us server CPU (clients busy %3.0f %%), static %6.0f req/s "
                    "%5.1f us (clients busy %3.0f %%): %.2f\n",
                    turn, d.perSecond, d.serverCpuPerAnswer, d.clientBusy * 100, f.perSecond, f.serverCpuPerAnswer,
                    f.clientBusy * 100, ratios.back());
    }
    const Figures dynamic = Pooled(dynamicTurns, dynamicLatencies);
    const Figures fixed = Medians(fixedTurns);
    server.Stop();
    std::filesystem::remove_all(folder);

    std::printf("%d concurrent clients, %d turns of each phase, %lld s each; server on %zu cores, clients on %zu "
                "others\n",
                kClients, kTurns, static_cast<long long>(kPhase.count()), cores.server.size(), cores.client.size());
    Print("grid page (postback)", dynamic);
    Print("static file /files/", fixed);
    const double ratio = bench::Median(ratios);
    std::printf("dynamic/static rate %.2f, median of the %zu turns' ratios (spread %.2f-%.2f) (goal >= 0.50); "
                "dynamic p99 %.2f ms (goal < 50 ms): %s\n",
                ratio, ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), dynamic.p99,
                bench::Verdict(ratio >= 0.5 && dynamic.p99 < 50 && dynamic.failures == 0));
    return 0;
}
