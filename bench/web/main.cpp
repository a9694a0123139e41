// Does a page holding a 200-row data grid keep up with static files? 50 concurrent sessions
// post back a grid page (the post, then the page its redirect names), and in turns with them 50
// keep-alive connections fetch a static file of the same size from /files/, both through the
// light epoll load generator (blocking clients limited the rates themselves). The server runs on the first half of the cores the bench is given (run it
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
#include <cctype>
#include <optional>
#include <string_view>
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

// One turn's plan: 50 keep-alive connections from eight addresses of a household.
bench::LoadPlan HouseholdPlan(int port, const std::vector<int>& clientCores) {
    bench::LoadPlan plan;
    plan.port = port;
    plan.connections = kClients;
    plan.threads = std::max<int>(1, static_cast<int>(clientCores.size()));
    plan.cores = clientCores;
    for (std::uint32_t a = 2; a < 10; ++a)
        plan.sourceAddresses.push_back(0x7F000000u + a);
    plan.duration = std::chrono::duration_cast<std::chrono::milliseconds>(kPhase);
    return plan;
}

// Runs `plan` and gives its figures, with the server's CPU per answer: the process's CPU
// meanwhile less the clients' own.
Figures RunTurn(const bench::LoadPlan& plan, const std::vector<int>& clientCores) {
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
    return f;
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

// A browser's session: its cookie and the token of the page it shows.
struct Postback {
    std::string cookie;
    std::string token;
};

// One turn of the static file over 50 connections from eight addresses of a household.
Figures FetchStatic(int port, const std::vector<int>& clientCores, std::vector<double>& p99s) {
    bench::LoadPlan plan = HouseholdPlan(port, clientCores);
    plan.target = "/files/static.htm";
    const Figures f = RunTurn(plan, clientCores);
    p99s.push_back(f.p99);
    return f;
}

std::string TokenOf(std::string_view page);

// The value of header `name` in an answer's head ("" when absent).
std::string HeaderValue(std::string_view answer, std::string_view name) {
    const auto headEnd = answer.find("\r\n\r\n");
    for (auto at = answer.find("\r\n"); at != std::string_view::npos && at < headEnd; at = answer.find("\r\n", at + 2)) {
        const auto line = answer.substr(at + 2, answer.find("\r\n", at + 2) - at - 2);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return std::string(line.substr(name.size() + 2));
    }
    return {};
}

// One turn of postbacks, each session on its own keep-alive connection from its household's
// address (as BrowserClient), through the epoll load generator: each posts the refresh button
// as the browser's form does, then loads the page the redirect names, whose token the next post
// carries. A round is a post and its page.
Figures PostBackTurn(int port, const std::vector<int>& clientCores, std::vector<Postback>& browsers) {
    const std::string common = " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nUser-Agent: " + kAgent +
                               "\r\nAccept: text/html\r\n";
    const auto post = [&common](const Postback& state) {
        const std::string body = "_arg=&_event=btnRefresh&_token=" + state.token;
        return "POST /" + common + "Cookie: " + state.cookie +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    };
    bench::LoadPlan plan = HouseholdPlan(port, clientCores);
    plan.conversation = [&](int c, std::string_view answer) -> std::optional<bench::NextRequest> {
        Postback& state = browsers[static_cast<std::size_t>(c)];
        if (answer.empty())
            return bench::NextRequest{post(state), false};
        if (answer.substr(0, 12) == "HTTP/1.1 303") {
            const std::string location = HeaderValue(answer, "Location");
            if (location.empty())
                return std::nullopt;
            return bench::NextRequest{"GET " + location + common + "Cookie: " + state.cookie + "\r\n\r\n", false};
        }
        if (answer.substr(0, 12) != "HTTP/1.1 200")
            return std::nullopt;
        state.token = TokenOf(answer);
        if (state.token.empty())
            return std::nullopt;
        return bench::NextRequest{post(state), true};
    };
    return RunTurn(plan, clientCores);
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

std::string TokenOf(std::string_view page) {
    static const std::string marker = "name=\"_token\" value=\"";
    const auto at = page.find(marker);
    return at == std::string_view::npos ? std::string() : std::string(page.substr(at + marker.size(), 32));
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
        auto start = BrowserClient(port, c)->Get("/", {{"User-Agent", kAgent}});
        if (start) {
            const auto cookie = start->get_header_value("Set-Cookie");
            state.cookie = cookie.substr(0, cookie.find(';'));
            state.token = TokenOf(start->body);
        }
    }
    // The two phases in turns, so that both see the same machine; the medians of their rates.
    std::vector<Figures> dynamicTurns, fixedTurns;
    std::vector<double> fixedP99s, ratios;
    for (int turn = 0; turn < kTurns; ++turn) {
        dynamicTurns.push_back(PostBackTurn(port, cores.client, browsers));
        fixedTurns.push_back(FetchStatic(port, cores.client, fixedP99s));
        const Figures& d = dynamicTurns.back();
        const Figures& f = fixedTurns.back();
        ratios.push_back(f.perSecond > 0 ? d.perSecond / f.perSecond : 0.0);
        std::printf("turn %d: grid page %6.0f req/s %6.1f us server CPU (clients busy %3.0f %%), static %6.0f req/s "
                    "%5.1f us (clients busy %3.0f %%): %.2f\n",
                    turn, d.perSecond, d.serverCpuPerAnswer, d.clientBusy * 100, f.perSecond, f.serverCpuPerAnswer,
                    f.clientBusy * 100, ratios.back());
    }
    const Figures dynamic = Medians(dynamicTurns);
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
