// What does a signed-in web session cost? 1,000 sessions sign in against 100,000-row audio,
// video and image catalogues: resident memory per session beyond the first. Then 50 sessions
// sign in at once, round after round: sign-in latency. Then 50 signed-in sessions page and
// search the audio page: latency and rate. All printed beside the static-file rate of the
// same run.
// Then password guessing: 10 signed-in sessions page the audio page with and without 30
// guessing clients beside them, alternately, and sign-ins of unknown names are timed beside
// wrong passwords of a hashed account, in pairs.
// Then the back-off itself: 30 sessions of one address guess together whenever a wait ends,
// for 70 s, while a keep-alive client fetches a small file every 10 ms: password checks, and
// the small file's latency; and 40 guessers of one name from 190 addresses while its owner
// signs in 10 times from the address he used before: checks a second, busy answers, and the
// owner's sign-ins.
// Goals: under 1 MB per session; sign-in p99 under 100 ms on 2 cores; audio page p99 under
// 100 ms and at least 0.3 of the static-file rate; with 30 guessers the page p99 within 2x of
// without; an unknown name answered within 20% of the time of a wrong password; at most 16 checks for the
// 30 sessions, the small file's p99 under 100 ms and worst under 500 ms; the owner in 10 times of
// 10, each within 3 s.
//
// The accounts store old plain passwords so that the figures show the session machinery; the
// password hash's own cost (a deliberate, slow PBKDF2) is measured once and printed apart. The
// guessed account is hashed. Each guess comes from an address of its own, as from many
// machines: the back-off per address never engages. Half the guessers try the hashed account,
// whose name soon waits as one guessed from many addresses; the other half try names without
// accounts, a new one each time, so their checks go on and what is measured is the cost of the
// checks themselves. The timed wrong passwords name two hashed accounts of their own.

#include "HalvikFixture.h"
#include "Cores.h"

#include "AppLog.h"
#include "AppPaths.h"
#include "PasswordHash.h"
#include "ServerController.h"

#include "web/WebServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using Server = bench::HalvikServer;
using bench::TokenOf;

constexpr int kRows = 100000;
constexpr int kSessions = 1000;
constexpr int kTogether = 50;
constexpr int kRounds = 10;
constexpr int kGuessers = 30;
constexpr int kPagingSessions = 10;
constexpr auto kPagingTime = std::chrono::seconds(2);
constexpr int kTimedGuesses = 25;  // of each kind
constexpr const char* kHashedAccount = "hashed";
// Hashed accounts that only the timed wrong passwords name, each fewer times than makes a name
// guessed from many addresses wait.
std::string TimedAccount(int i) {
    return "timed" + std::to_string(i);
}
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}


// Makes `client` behave as a browser does: it sends without waiting to fill a segment (a
// client that waits holds each post's body behind the delayed acknowledgement of its head,
// 40 ms on Linux). Given a household number it also connects from a loopback address of its
// own, as browsers of different homes do (the server takes 32 connections per address), and
// keeps its connection open.
void ConnectFrom(httplib::Client& client, std::uint32_t address) {
    client.set_socket_options([address](int sock) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(address);
        ::bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    });
}

void BrowserLike(httplib::Client& client, int household) {
    client.set_tcp_nodelay(true);
    if (household < 0)
        return;
    client.set_keep_alive(true);
    ConnectFrom(client, 0x7F000100u + static_cast<unsigned>(household) + 1);
}

// A loopback address no other client of the bench uses: 127.2.0.1 and on, one per `n`.
std::uint32_t GuessingAddress(std::uint32_t n) {
    return 0x7F020000u + (n / 250) * 256 + n % 250 + 1;
}

// A browser of the pages: its cookie and the token of the last page it got.
struct PageBrowser {
    explicit PageBrowser(int port, int household = -1) : client("127.0.0.1", port) {
        BrowserLike(client, household);
    }

    // Posts `event` and returns its latency, or a negative value on failure.
    double Post(const std::string& event, const std::string& argument, httplib::Params fields = {}) {
        fields.emplace("_token", token);
        fields.emplace("_event", event);
        fields.emplace("_arg", argument);
        const auto began = Clock::now();
        auto result = client.Post("/", {{"User-Agent", kAgent}, {"Cookie", cookie}}, fields);
        if (result && result->status == 303) {
            // The post's answer is the address of its page, which a browser loads at once.
            TakeCookie(*result);  // signing in renews the session's id
            result = client.Get(result->get_header_value("Location"), {{"User-Agent", kAgent}, {"Cookie", cookie}});
        }
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
        if (!result || result->status != 200)
            return -1;
        TakeCookie(*result);
        token = TokenOf(result->body);
        page = std::move(result->body);
        return took;
    }

    void TakeCookie(const httplib::Response& answer) {
        const auto setCookie = answer.get_header_value("Set-Cookie");
        if (!setCookie.empty())
            cookie = setCookie.substr(0, setCookie.find(';'));
    }

    // The sign-in post's latency, or a negative value on failure.
    double SignIn(const std::string& user) {
        const double took = Attempt(user, "pw");
        return took < 0 || page.find("Invalid Username") != std::string::npos ? -1 : took;
    }

    // A new session's sign-in post with `user` and `password`: its latency, or a negative
    // value when no page came back.
    double Attempt(const std::string& user, const std::string& password) {
        auto start = client.Get("/", {{"User-Agent", kAgent}});
        if (!start || start->status != 200)
            return -1;
        TakeCookie(*start);
        token = TokenOf(start->body);
        return Post("RegionLogin.IWRegion1.bbSignIn", "",
                    {{"RegionLogin.IWRegion1.eUsername", user}, {"RegionLogin.IWRegion1.ePassword", password}});
    }

    httplib::Client client;
    std::string cookie, token, page;
};

double SignIn(int port, const std::string& user, int household = -1) {
    return PageBrowser(port, household).SignIn(user);
}

// Quantile `q` of sorted `values`.
double At(const std::vector<double>& values, double q) {
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, std::size_t(q * values.size()))];
}

double StaticRate(int port) {
    std::atomic<long> done{0};
    std::vector<std::thread> clients;
    const auto end = Clock::now() + std::chrono::seconds(2);
    for (int c = 0; c < kTogether; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            BrowserLike(client, c);
            while (Clock::now() < end) {
                auto result = client.Get("/files/static.htm", {{"User-Agent", kAgent}});
                if (result && result->status == 200)
                    ++done;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    return done / 2.0;
}

// `sessions` signed-in sessions on the audio page, each for `duration`: Page Down, a search,
// Page Down again, the whole catalogue again, and so on.
void BrowseAudioPage(int port, int sessions, std::chrono::seconds duration,
                     std::vector<double>& latencies, int& failures, double& rate) {
    const std::string frame = "RegionMain.frameNaviGrid.IWFrameRegion.";
    std::mutex mutex;
    std::atomic<long> done{0};
    std::vector<std::thread> browsers;
    for (int b = 0; b < sessions; ++b) {
        browsers.emplace_back([&, b] {
            PageBrowser browser(port, b);
            if (browser.SignIn("user" + std::to_string(b)) < 0) {
                std::lock_guard lock(mutex);
                ++failures;
                return;
            }
            const std::pair<const char*, std::string> steps[] = {
                {"imgfPageDown", ""}, {"imgfSearch", "Song 12"}, {"imgfPageDown", ""}, {"imgfSearch", ""}};
            std::vector<double> mine;
            const auto end = Clock::now() + duration;
            for (int step = 0; Clock::now() < end; ++step) {
                const auto& [button, search] = steps[step % 4];
                const double took =
                    browser.Post(frame + button, "", {{frame + "IWESearch", search}});
                if (took < 0 || browser.page.find("Song ") == std::string::npos) {
                    std::lock_guard lock(mutex);
                    ++failures;
                    continue;
                }
                mine.push_back(took);
                ++done;
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& browser : browsers)
        browser.join();
    rate = done / std::chrono::duration<double>(duration).count();
}

bool ShowsInvalid(const std::string& page) {
    return page.find("Invalid Username") != std::string::npos;
}

bool ShowsBusy(const std::string& page) {
    return page.find("The server is busy") != std::string::npos;
}

// The wait a refused attempt is told, in seconds; 0 when it is told none.
int AskedWait(const std::string& page) {
    const std::string words = "Try again in ";
    const auto at = page.find(words);
    return at == std::string::npos ? 0 : std::atoi(page.c_str() + at + words.size());
}

// Clients that guess passwords while they run, each waiting for one answer (and for the wait
// it is told) before the next guess, half of them with names that have no account.
class Guessers {
public:
    Guessers(int port, std::atomic<std::uint32_t>& addresses, std::atomic<int>& answered) {
        for (int g = 0; g < kGuessers; ++g) {
            threads_.emplace_back([this, port, g, &addresses, &answered] {
                for (int n = 0; !stop_; ++n) {
                    PageBrowser guesser(port);
                    ConnectFrom(guesser.client, GuessingAddress(addresses++));
                    guesser.Attempt(g % 2 == 0 ? kHashedAccount : "nobody" + std::to_string(n),
                                    "guess" + std::to_string(n));
                    answered += ShowsInvalid(guesser.page);
                    // Told to wait (the hashed name soon is), it waits: what is measured here is
                    // the checks' cost, not a flood of refused requests.
                    const auto until = Clock::now() + std::chrono::seconds(AskedWait(guesser.page));
                    while (!stop_ && Clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
    }
    ~Guessers() {
        stop_ = true;
        for (auto& thread : threads_)
            thread.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct GuessingFigures {
    std::vector<double> without, with;  // page latencies
    std::vector<double> unknownName, wrongPassword;
    std::vector<double> pairRatios;  // unknown name / wrong password, per pair
    int failures = 0;
    std::atomic<int> guessesChecked{0};
};

// The page's latency without and with guessers, alternated; then the two kinds of failed
// sign-in, alternated, each from an address of its own.
void MeasureGuessing(int port, GuessingFigures& figures) {
    std::atomic<std::uint32_t> addresses{0};
    double rate = 0;
    for (int round = 0; round < 2; ++round) {
        BrowseAudioPage(port, kPagingSessions, kPagingTime, figures.without, figures.failures, rate);
        Guessers guessers(port, addresses, figures.guessesChecked);
        BrowseAudioPage(port, kPagingSessions, kPagingTime, figures.with, figures.failures, rate);
    }
    // In pairs, one of each kind back to back, so that both see the same load on the machine.
    for (int i = 0; i < kTimedGuesses; ++i) {
        double took[2] = {};
        for (int kind = 0; kind < 2; ++kind) {
            PageBrowser guesser(port);
            ConnectFrom(guesser.client, GuessingAddress(addresses++));
            const bool unknown = (kind + i) % 2 == 0;  // which goes first alternates too
            took[unknown ? 0 : 1] =
                guesser.Attempt(unknown ? "nobody" + std::to_string(i) : TimedAccount(i % 2), "guess");
            if (took[unknown ? 0 : 1] < 0 || guesser.page.find("Invalid Username") == std::string::npos)
                ++figures.failures;
        }
        figures.unknownName.push_back(took[0]);
        figures.wrongPassword.push_back(took[1]);
        if (took[0] > 0 && took[1] > 0)
            figures.pairRatios.push_back(took[0] / took[1]);
    }
    for (auto* values : {&figures.without, &figures.with, &figures.unknownName, &figures.wrongPassword,
                         &figures.pairRatios})
        std::sort(values->begin(), values->end());
}

// ---- attacks on the back-off itself

constexpr int kOneAddressSessions = 30;
constexpr auto kOneAddressTime = std::chrono::seconds(70);
constexpr std::uint32_t kOneAddress = 0x7F030001u;       // 127.3.0.1
constexpr std::uint32_t kSmallFileAddress = 0x7F030002u; // 127.3.0.2
constexpr int kSpreadGuessers = 40;
constexpr std::uint32_t kSpreadAddresses = 190;
constexpr std::uint32_t kOwnerAddress = 0x7F050001u;     // 127.5.0.1
constexpr int kOwnerSignIns = 10;
constexpr auto kAttackBeforeOwner = std::chrono::seconds(3);
constexpr const char* kSignInButton = "RegionLogin.IWRegion1.bbSignIn";

// A keep-alive client fetching an 8 KB file every 10 ms until `stop`: its latencies, sorted
// (a failure counts as a minute).
std::vector<double> FetchSmallFileUntil(int port, const std::atomic<bool>& stop) {
    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    ConnectFrom(client, kSmallFileAddress);
    std::vector<double> latencies;
    for (auto next = Clock::now(); !stop; next = std::max(next + std::chrono::milliseconds(10), Clock::now())) {
        std::this_thread::sleep_until(next);
        const auto began = Clock::now();
        auto result = client.Get("/files/static.htm", {{"User-Agent", kAgent}});
        latencies.push_back(result && result->status == 200
                                ? std::chrono::duration<double, std::milli>(Clock::now() - began).count()
                                : 60000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

struct OneAddressFigures {
    std::atomic<int> checks{0};
    std::vector<double> smallFile;  // latencies meanwhile
};

// 30 sessions of one address guess the hashed account's password, all firing again as soon as
// the wait they were told ends, for 70 s; meanwhile the small file is fetched.
void OneAddressTogether(int port, OneAddressFigures& figures) {
    std::atomic<bool> stop{false};
    std::thread fetcher([&] { figures.smallFile = FetchSmallFileUntil(port, stop); });
    const auto end = Clock::now() + kOneAddressTime;
    std::vector<std::thread> sessions;
    for (int s = 0; s < kOneAddressSessions; ++s) {
        sessions.emplace_back([&, s] {
            PageBrowser browser(port);
            browser.client.set_keep_alive(true);
            ConnectFrom(browser.client, kOneAddress);
            browser.Attempt(kHashedAccount, "guess");
            for (int n = 0; Clock::now() < end; ++n) {
                figures.checks += ShowsInvalid(browser.page);
                // Another session's check under way: again in a moment; a wait: again when it ends.
                const auto pause = std::min<Clock::duration>(
                    AskedWait(browser.page) > 0 ? Clock::duration(std::chrono::seconds(AskedWait(browser.page)))
                                                : Clock::duration(std::chrono::milliseconds(20)),
                    end - Clock::now());
                if (pause > Clock::duration::zero())
                    std::this_thread::sleep_for(pause);
                if (Clock::now() >= end)
                    break;
                browser.Post(kSignInButton, "",
                             {{"RegionLogin.IWRegion1.eUsername", kHashedAccount},
                              {"RegionLogin.IWRegion1.ePassword", "guess" + std::to_string(s) + "-" + std::to_string(n)}});
            }
        });
    }
    for (auto& session : sessions)
        session.join();
    stop = true;
    fetcher.join();
}

struct SpreadFigures {
    std::atomic<int> checks{0}, busy{0};
    double seconds = 0;
    int ownerIn = 0;
    std::vector<double> ownerTimes;  // sorted
};

// 40 guessers of the hashed account's name from 190 addresses, each waiting for one answer
// before its next guess, while its owner signs in 10 times from the address he used before.
void SpreadGuessing(int port, SpreadFigures& figures) {
    const auto ownerSignIn = [port] {
        PageBrowser owner(port);
        ConnectFrom(owner.client, kOwnerAddress);
        const double took = owner.Attempt(kHashedAccount, "the right one");
        const bool in = took >= 0 && !ShowsInvalid(owner.page) && !ShowsBusy(owner.page) && AskedWait(owner.page) == 0;
        return in ? took : -1.0;
    };
    ownerSignIn();  // his address, from before the attack
    std::atomic<bool> stop{false};
    std::atomic<std::uint32_t> next{0};
    const auto began = Clock::now();
    std::vector<std::thread> guessers;
    for (int g = 0; g < kSpreadGuessers; ++g) {
        guessers.emplace_back([&] {
            while (!stop) {
                const std::uint32_t n = next++;
                PageBrowser guesser(port);
                ConnectFrom(guesser.client, 0x7F040000u + (n % kSpreadAddresses) + 1);  // 127.4.0.1 and on
                guesser.Attempt(kHashedAccount, "guess" + std::to_string(n));
                figures.checks += ShowsInvalid(guesser.page);
                figures.busy += ShowsBusy(guesser.page);
            }
        });
    }
    std::this_thread::sleep_for(kAttackBeforeOwner);
    for (int i = 0; i < kOwnerSignIns; ++i) {
        const double took = ownerSignIn();
        figures.ownerIn += took >= 0;
        if (took >= 0)
            figures.ownerTimes.push_back(took);
    }
    stop = true;
    for (auto& guesser : guessers)
        guesser.join();
    figures.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::sort(figures.ownerTimes.begin(), figures.ownerTimes.end());
}

} // namespace

int main() {
    const auto folder = fs::temp_directory_path() / ("halvik-bench-sessions-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Files");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    InitAppPathsFor(folder);
    bench::WriteCatalogues(folder, kRows);
    std::string hashedRows;
    for (const auto& [id, name] : {std::pair{997, TimedAccount(0)}, {998, TimedAccount(1)}, {999, std::string(kHashedAccount)}})
        hashedRows += "<ROW UserID=\"" + std::to_string(id) + "\" Username=\"" + name + "\" userpassword=\"" +
                      HashPassword("the right one") + "\" UserActive=\"TRUE\" Port=\"0\" AudioAccess=\"TRUE\"/>";
    bench::WriteAccounts(folder, kSessions, "AudioAccess=\"TRUE\"", hashedRows);
    std::ofstream(folder / "Files" / "static.htm") << std::string(8000, 'x');

    double perSession = 0, first = 0, all = 0;
    int memoryFailures = 0;
    {
        Server server;
        if (SignIn(server.port, "user0") < 0) {
            std::fprintf(stderr, "the first sign-in failed\n");
            return 1;
        }
        first = ResidentMegabytes();
        std::atomic<int> next{1}, failures{0};
        std::vector<std::thread> browsers;
        for (int t = 0; t < 4; ++t) {
            browsers.emplace_back([&] {
                // 50 users an address, as from many homes: one address holds at most 64.
                for (int i = next++; i < kSessions; i = next++)
                    failures += SignIn(server.port, "user" + std::to_string(i), i / 50) < 0;
            });
        }
        for (auto& browser : browsers)
            browser.join();
        all = ResidentMegabytes();
        memoryFailures = failures;
        perSession = (all - first) * 1024.0 / (kSessions - 1);
    }

    std::vector<double> latencies;
    int latencyFailures = 0;
    double staticRate = 0;
    std::vector<double> pageLatencies;
    int pageFailures = 0;
    double pageRate = 0;
    {
        Server server;
        std::mutex mutex;
        std::barrier together(kTogether);
        std::vector<std::thread> browsers;
        for (int b = 0; b < kTogether; ++b) {
            browsers.emplace_back([&, b] {
                for (int round = 0; round < kRounds; ++round) {
                    together.arrive_and_wait();
                    const double took = SignIn(server.port, "user" + std::to_string(round * kTogether + b), b);
                    std::lock_guard lock(mutex);
                    if (took < 0)
                        ++latencyFailures;
                    else
                        latencies.push_back(took);
                }
            });
        }
        for (auto& browser : browsers)
            browser.join();
        staticRate = StaticRate(server.port);
        BrowseAudioPage(server.port, kTogether, std::chrono::seconds(2), pageLatencies, pageFailures, pageRate);
    }
    GuessingFigures guessing;
    {
        Server server;
        MeasureGuessing(server.port, guessing);
    }
    OneAddressFigures oneAddress;
    {
        Server server;
        OneAddressTogether(server.port, oneAddress);
    }
    SpreadFigures spread;
    {
        Server server;
        SpreadGuessing(server.port, spread);
    }
    std::sort(latencies.begin(), latencies.end());
    std::sort(pageLatencies.begin(), pageLatencies.end());
    const auto at = [&](double q) { return At(latencies, q); };
    const auto hashStart = Clock::now();
    VerifyPassword("pw", HashPassword("pw"));
    const double hashMs = std::chrono::duration<double, std::milli>(Clock::now() - hashStart).count() / 2;

    fs::remove_all(folder);
    const int cores = bench::UsableCores();
    std::printf("%d rows per catalogue, %d sessions, %d cores (server and clients)\n", kRows, kSessions, cores);
    std::printf("resident memory: %.1f MB with 1 session, %.1f MB with %d; %.0f KB per further session (goal < 1024 KB), %d failed\n",
                first, all, kSessions, perSession, memoryFailures);
    std::printf("sign-in, %d at once x %d rounds: p50 %.2f ms  p90 %.2f ms  p99 %.2f ms (goal < 100 ms), %d failed\n",
                kTogether, kRounds, at(0.5), at(0.9), at(0.99), latencyFailures);
    std::printf("audio page, %d sessions paging and searching: p50 %.2f ms  p90 %.2f ms  p99 %.2f ms (goal < 100 ms), "
                "%.0f req/s = %.2f of the static rate (goal >= 0.3), %d failed\n",
                kTogether, At(pageLatencies, 0.5), At(pageLatencies, 0.9), At(pageLatencies, 0.99), pageRate,
                staticRate > 0 ? pageRate / staticRate : 0.0, pageFailures);
    std::printf("static file /files/ (baseline): %.0f req/s with %d clients\n", staticRate, kTogether);
    std::printf("password hash check, not in the sign-in figures: %.1f ms each\n", hashMs);
    const double without99 = At(guessing.without, 0.99), with99 = At(guessing.with, 0.99);
    const double unknown50 = At(guessing.unknownName, 0.5), wrong50 = At(guessing.wrongPassword, 0.5);
    const double pageRatio = without99 > 0 ? with99 / without99 : 0.0;
    // How far apart the two kinds are, whichever is slower: the median of the pairs' ratios.
    const double pairRatio = At(guessing.pairRatios, 0.5);
    const double nameRatio = pairRatio > 0 ? std::max(pairRatio, 1.0 / pairRatio) : 0.0;
    std::printf("audio page, %d sessions: p99 %.2f ms without guessers, %.2f ms with %d (p50 %.2f / %.2f ms); "
                "%d guesses checked\n",
                kPagingSessions, without99, with99, kGuessers, At(guessing.without, 0.5), At(guessing.with, 0.5),
                guessing.guessesChecked.load());
    std::printf("failed sign-in, median: unknown name %.1f ms, wrong password %.1f ms, %d failed\n",
                unknown50, wrong50, guessing.failures);
    const double small99 = At(oneAddress.smallFile, 0.99);
    const double smallWorst = oneAddress.smallFile.empty() ? 0.0 : oneAddress.smallFile.back();
    std::printf("one address, %d sessions firing together for %lld s: %d password checks (goal <= 16); "
                "small file every 10 ms meanwhile: p50 %.2f ms  p99 %.2f ms  worst %.1f ms over %zu requests "
                "(goal p99 < 100 ms, worst < 500 ms)\n",
                kOneAddressSessions, static_cast<long long>(kOneAddressTime.count()), oneAddress.checks.load(),
                At(oneAddress.smallFile, 0.5), small99, smallWorst, oneAddress.smallFile.size());
    const double ownerWorst = spread.ownerTimes.empty() ? 0.0 : spread.ownerTimes.back();
    std::printf("one name from %u addresses, %d guessers for %.1f s: %.1f checks/s, %d busy answers; "
                "its owner from his address: %d of %d signed in, p50 %.1f ms, slowest %.1f ms (goal 10 of 10 "
                "within 3000 ms)\n",
                kSpreadAddresses, kSpreadGuessers, spread.seconds,
                spread.seconds > 0 ? spread.checks / spread.seconds : 0.0, spread.busy.load(), spread.ownerIn,
                kOwnerSignIns, At(spread.ownerTimes, 0.5), ownerWorst);
    const bool backoffHeld = oneAddress.checks <= 16 && !oneAddress.smallFile.empty() && small99 < 100.0 &&
                             smallWorst < 500.0 && spread.ownerIn == kOwnerSignIns && ownerWorst < 3000.0;
    const bool met = pageRatio > 0 && pageRatio <= 2.0 && nameRatio > 0 && nameRatio < 1.2 &&
                     guessing.failures == 0 && backoffHeld;
    std::printf("guessing: page p99 with/without %.2f (goal <= 2.00), unknown name/wrong password %.2f "
                "(goal < 1.20), back-off under concurrent and spread guessing %s: %s\n", pageRatio, nameRatio,
                backoffHeld ? "held" : "BEATEN", met ? "met" : "NOT MET");
    return 0;
}
