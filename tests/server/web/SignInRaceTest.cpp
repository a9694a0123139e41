// The sign-in page against guessers acting at once, over HTTP with real password hashes:
// sessions of one address clicking together, and one name guessed from many addresses, while
// a keep-alive client fetches a small file and the account's owner signs in.
#include "WebSessionFixture.h"

#include "web/QuickEvents.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;

const std::string kInvalid = "Invalid Username or Password";
const std::string kCheckedRow = "alice entered invalid password|User";

double Milliseconds(Steady::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A keep-alive client from 127.0.0.2 fetching a small file every 10 ms while it lives: the
// latencies of its answers.
class SmallFileClient {
public:
    explicit SmallFileClient(int port) : client_("127.0.0.1", port) {
        client_.set_keep_alive(true);
        client_.set_tcp_nodelay(true);
        client_.set_read_timeout(10, 0);
        client_.set_socket_options([](int socket) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
            ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        });
        thread_ = std::thread([this] { Run(); });
    }
    ~SmallFileClient() { Stop(); }

    // Stops, and returns the latencies in ms, sorted; a failed request counts as an hour.
    std::vector<double> Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        std::sort(latencies_.begin(), latencies_.end());
        return latencies_;
    }

private:
    void Run() {
        for (auto next = Steady::now(); !stop_; next += 10ms) {
            std::this_thread::sleep_until(next);
            const auto began = Steady::now();
            const auto answer = client_.Get("/files/small.htm", {{"User-Agent", demo::kChromeAgent}});
            latencies_.push_back(answer && answer->status == 200 ? Milliseconds(Steady::now() - began) : 3.6e6);
            next = std::max(next, Steady::now() - 10ms);  // no burst to catch up after a slow answer
        }
    }

    httplib::Client client_;
    std::atomic<bool> stop_{false};
    std::vector<double> latencies_;
    std::thread thread_;
};

double Percentile(const std::vector<double>& sorted, double q) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
}

long Count(const std::vector<std::string>& rows, const std::string& row) {
    return std::count(rows.begin(), rows.end(), row);
}

// The rows logged off the request workers (on an I/O thread) among those logged as `row`.
std::vector<std::string> LoggedOffTheWorkers(const CapturedLog& log, const std::string& row) {
    auto threads = log.ThreadsThatLogged(row);
    std::erase(threads, "page-worker");
    return threads;
}

class SignInRaceTest : public WebSessionTest {
protected:
    void StartWithAlice() {
        // One I/O thread: a check run on it would hold up every connection, the small file's too.
        ioThreads = 1;
        folder.Write("Files/small.htm", std::string(2000, 'x'));
        Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    }
};

TEST_F(SignInRaceTest, ThirtySessionsOfOneAddressClickingTogetherGetNoMoreChecksThanOne) {
    StartWithAlice();
    constexpr int kSessions = 30;
    std::vector<std::unique_ptr<Browser>> sessions;
    for (int i = 0; i < kSessions; ++i) {
        sessions.push_back(NewBrowser());
        // One connection each: the address's 30 sessions stay within its 32 connections.
        sessions.back()->KeepConnection();
        ASSERT_EQ(sessions.back()->Start(), 200);
    }
    SmallFileClient smallFiles(port);
    // Each second of the server's clock, every session clicks at once: 70 seconds of it.
    constexpr int kSeconds = 70;
    std::atomic<int> unanswered{0};
    std::barrier together(kSessions, [&]() noexcept { clock.Advance(1s); });
    std::vector<std::thread> clickers;
    for (int i = 0; i < kSessions; ++i) {
        clickers.emplace_back([&, i] {
            for (int second = 0; second < kSeconds; ++second) {
                if (sessions[i]->SignIn("alice", "guess" + std::to_string(second)) != 200)
                    ++unanswered;
                together.arrive_and_wait();
            }
        });
    }
    for (auto& clicker : clickers)
        clicker.join();
    const auto latencies = smallFiles.Stop();

    EXPECT_EQ(unanswered, 0);
    // One session would be checked 4 times at once, then after waits of 1, 2, 4, 8, 16 and 30 s.
    const auto checked = Count(log->Rows(), kCheckedRow);
    EXPECT_GE(checked, 5);
    EXPECT_LE(checked, 16);
    EXPECT_EQ(LoggedOffTheWorkers(*log, kCheckedRow), std::vector<std::string>{});
    // No check ran on the thread that moves the small file's bytes.
    ASSERT_FALSE(latencies.empty());
    EXPECT_LT(Percentile(latencies, 0.99), 100.0) << latencies.size() << " requests";
    EXPECT_LT(latencies.back(), 500.0) << latencies.size() << " requests";
    // The owner, from another address, is not held back by any of it.
    Browser owner(port);
    owner.ConnectFrom("127.0.0.3");
    ASSERT_EQ(owner.Start(), 200);
    ASSERT_EQ(owner.SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(owner.MenuCaptions().empty()) << owner.Page();
}

TEST_F(SignInRaceTest, RefusedSignInsNeverSendTheNextOneToAnIoThread) {
    StartWithAlice();
    // Two failures a session: a third would end it.
    for (int guess = 0; guess < 4; ++guess) {
        auto guesser = NewBrowser();
        ASSERT_EQ(guesser->Start(), 200);
        ASSERT_EQ(guesser->SignIn("alice", "guess"), 200);
    }
    auto browser = NewBrowser();
    browser->KeepConnection();
    ASSERT_EQ(browser->Start(), 200);
    ASSERT_EQ(browser->SignIn("alice", "guess"), 200);
    // Refused unchecked, each as quick as an event can be.
    for (int refused = 0; refused < 3 * platform::web::QuickEvents::kRunsToTrust; ++refused) {
        ASSERT_EQ(browser->SignIn("alice", "guess"), 200);
        ASSERT_TRUE(browser->Shows("Try again in 1 second.")) << browser->Page();
    }
    // That session would end at its next failure (its clicks count, refused or not): the next
    // click of the same button comes from a new one.
    browser = NewBrowser();
    browser->KeepConnection();
    ASSERT_EQ(browser->Start(), 200);
    clock.Advance(1s);
    ASSERT_EQ(browser->SignIn("alice", "guess"), 200);
    EXPECT_TRUE(browser->Shows(kInvalid)) << browser->Page();
    clock.Advance(2s);
    ASSERT_EQ(browser->SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(browser->MenuCaptions().empty()) << browser->Page();

    EXPECT_EQ(Count(log->Rows(), kCheckedRow), 6);
    EXPECT_EQ(LoggedOffTheWorkers(*log, kCheckedRow), std::vector<std::string>{});
    EXPECT_EQ(LoggedOffTheWorkers(*log, "alice signed in|User"), std::vector<std::string>{});
}

// 40 guessers from 190 addresses (127.1.0.1 and on), each waiting for one answer before its
// next guess, while the owner signs in again and again from the address he used before.
struct SpreadGuessing {
    const char* label;
    // The name guess number `n` tries.
    std::function<std::string(int n)> name;
};

class SpreadGuessingTest : public SignInRaceTest, public ::testing::WithParamInterface<SpreadGuessing> {};

TEST_P(SpreadGuessingTest, TheOwnerSignsInFromHisAddressEachTimeWithinThreeSeconds) {
    StartWithAlice();
    const std::string home = "127.0.0.5";
    double alone = 0;  // ms the owner's sign-in takes with nobody guessing
    {
        Browser first(port);
        first.ConnectFrom(home);
        const auto began = Steady::now();
        ASSERT_EQ(first.Start(), 200);
        ASSERT_EQ(first.SignIn("alice", "Secret1"), 200);
        alone = Milliseconds(Steady::now() - began);
        ASSERT_FALSE(first.MenuCaptions().empty()) << first.Page();
    }
    constexpr int kGuessers = 40;
    constexpr int kAddresses = 190;
    std::atomic<bool> stop{false};
    std::atomic<int> guesses{0};
    std::vector<std::thread> guessers;
    for (int g = 0; g < kGuessers; ++g) {
        guessers.emplace_back([&, g] {
            // A real attack's clients run on other machines; here their own work must not take
            // the CPU from the server under test, which still answers every guess.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            for (int n = g; !stop; n += kGuessers) {
                Browser guesser(port);
                guesser.ConnectFrom("127.1." + std::to_string(n % kAddresses / 250) + "." +
                                    std::to_string(n % kAddresses % 250 + 1));
                if (guesser.Start() == 200)
                    guesser.SignIn(GetParam().name(n), "guess" + std::to_string(n));
                ++guesses;
            }
        });
    }
    // The attack is under way before the owner comes.
    ASSERT_TRUE(Eventually([&] { return guesses >= 200; }, 60s));
    std::vector<double> took;
    for (int attempt = 0; attempt < 10; ++attempt) {
        Browser owner(port);
        owner.ConnectFrom(home);
        const auto began = Steady::now();
        ASSERT_EQ(owner.Start(), 200);
        ASSERT_EQ(owner.SignIn("alice", "Secret1"), 200);
        took.push_back(Milliseconds(Steady::now() - began));
        EXPECT_FALSE(owner.MenuCaptions().empty()) << "attempt " << attempt << ": " << owner.Page();
    }
    stop = true;
    for (auto& guesser : guessers)
        guesser.join();
    // The hashing threads yield to every other program, so on a machine busy with other work
    // each check takes longer, the owner's alone too: there he must fare about as well under the
    // attack as without it.
    const double limit = std::max(3000.0, 5 * alone);
    for (std::size_t attempt = 0; attempt < took.size(); ++attempt)
        EXPECT_LT(took[attempt], limit) << "attempt " << attempt << ", alone " << alone << " ms";
    EXPECT_GT(guesses, 0);
}

// A name spelled as the lookup of accounts matches it, in any case, or as bytes that are not
// well-formed UTF-8 ('b' and 'o' as overlong forms): spelling `n` of "bob".
std::string SpellingOfBob(int n) {
    static const std::vector<std::vector<std::string>> forms = {
        {"b", "B", "\xC1\xA2", "\xE0\x81\xA2", "\xF0\x80\x81\xA2"},
        {"o", "O", "\xC1\xAF", "\xE0\x81\xAF", "\xF0\x80\x81\xAF"},
    };
    const auto& b = forms[0];
    const auto& o = forms[1];
    return b[n % 5] + o[n / 5 % 5] + b[n / 25 % 5];
}

// 200 addresses guess each of two accounts once, all at once: one by its plain name, the other
// by a new spelling each time.
TEST_F(SignInRaceTest, FreshSpellingsFromTwoHundredAddressesGetNoMoreChecksThanThePlainName) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}},
           {.name = "bob", .password = "Secret2", .access = {"AudioAccess"}}});
    constexpr int kAddresses = 200;
    constexpr int kThreads = 50;
    std::atomic<int> refused{0};
    std::vector<std::thread> guessers;
    for (int t = 0; t < kThreads; ++t) {
        guessers.emplace_back([&, t] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            for (int n = t; n < kAddresses; n += kThreads) {
                const std::string host = std::to_string(n / 250) + "." + std::to_string(n % 250 + 1);
                Browser plain(port);
                plain.ConnectFrom("127.2." + host);
                if (plain.Start() == 200)
                    plain.SignIn("alice", "guess" + std::to_string(n));
                Browser spelt(port);
                spelt.ConnectFrom("127.3." + host);
                if (spelt.Start() == 200 && spelt.SignIn(SpellingOfBob(n), "guess" + std::to_string(n)) == 400)
                    ++refused;
            }
        });
    }
    for (auto& guesser : guessers)
        guesser.join();
    const auto rows = log->Rows();
    long plainChecks = Count(rows, kCheckedRow);
    long spelledChecks = 0;
    for (const auto& row : rows)
        spelledChecks += row.ends_with(" entered invalid password|User") && row.rfind("alice ", 0) != 0;
    // Each account's guesses from addresses it never signed in from are checked 20 times free,
    // then once when the first wait is over: the clock stands still.
    EXPECT_LE(plainChecks, 21);
    EXPECT_LE(spelledChecks, 21);
    EXPECT_GT(refused, 0);
    std::cout << "checks: plain name " << plainChecks << ", fresh spellings " << spelledChecks << " ("
              << refused << " spellings refused as malformed)\n";
}

// The resident memory of this process (the server runs in it), in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// 50 addresses sign in at once with names of a megabyte, 4 attempts each: refused as longer than
// the name's input takes, and nothing of them is kept.
TEST_F(SignInRaceTest, TwoHundredAttemptsWithMegabyteNamesLeaveTheMemoryAsItWas) {
    StartWithAlice();
    {
        auto warm = NewBrowser();
        ASSERT_EQ(warm->Start(), 200);
        ASSERT_EQ(warm->SignIn("alice", "guess"), 200);
    }
    const std::size_t before = ResidentBytes();
    constexpr int kAddresses = 50;
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int a = 0; a < kAddresses; ++a) {
        clients.emplace_back([&, a] {
            for (int attempt = 0; attempt < 4; ++attempt) {
                Browser browser(port);
                browser.ConnectFrom("127.5.0." + std::to_string(a + 1));
                if (browser.Start() == 200 &&
                    browser.SignIn(std::string(1000000, static_cast<char>('a' + attempt)), "x") == 413)
                    ++refused;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(refused, 4 * kAddresses);
    // None was checked: only the warming attempt's row is there.
    const auto rows = log->Rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const std::string& row) { return row.find(" entered invalid") != std::string::npos; }),
              1);
    const bool back = Eventually([&] { return ResidentBytes() < before + 20 * 1048576; }, 60s);
    EXPECT_TRUE(back) << "RSS " << ResidentBytes() / 1048576 << " MB, before " << before / 1048576 << " MB";
}

// An attacker's session id planted in a victim's browser: requests of the attacker that wait
// on the session while the victim's password is checked are shown a sign-in form of their own
// once the victim is in, never his page.
TEST_F(SignInRaceTest, ARenewalUnderWaitingRequestsShowsThemTheSignInForm) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    constexpr int kTrials = 6;
    constexpr int kWaiters = 4;
    int waited = 0, signedInPages = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::string attackerAddress = "127.1.1." + std::to_string(trial + 1);
        Browser attacker(port);
        attacker.ConnectFrom(attackerAddress);
        ASSERT_EQ(attacker.Start(), 200);
        const std::string planted = attacker.SessionCookie();
        Browser victim(port);
        victim.ConnectFrom("127.0.0.7");
        victim.SetSessionCookie(planted);
        ASSERT_EQ(victim.Start(), 200);

        std::atomic<bool> answered{false};
        std::thread signIn([&] {
            EXPECT_EQ(victim.SignIn("alice", "Secret1"), 200);
            answered = true;
        });
        // Once the victim's check runs (under the session's lock), each waiter asks for the
        // planted session's page and waits behind it.
        ASSERT_TRUE(Eventually([&] { return controller->SignIns().ChecksPending() > 0 || answered; }, 30s));
        const bool checking = !answered;
        std::vector<std::thread> waiters;
        std::mutex pagesMutex;
        std::vector<std::string> pages;
        for (int w = 0; w < kWaiters; ++w) {
            waiters.emplace_back([&] {
                Browser waiter(port);
                waiter.ConnectFrom(attackerAddress);
                waiter.SetSessionCookie(planted);
                waiter.Load("/");
                std::lock_guard lock(pagesMutex);
                pages.push_back(waiter.Page());
            });
        }
        for (auto& waiter : waiters)
            waiter.join();
        signIn.join();
        ASSERT_FALSE(victim.MenuCaptions().empty()) << victim.Page();
        if (checking)
            waited += kWaiters;
        for (const auto& page : pages) {
            EXPECT_NE(page.find("RegionLogin"), std::string::npos) << page;
            signedInPages += page.find(kMenuPath) != std::string::npos;
        }
    }
    EXPECT_EQ(signedInPages, 0);
    // Most waiters came while a check ran; without them the test would prove nothing.
    EXPECT_GE(waited, kWaiters * kTrials / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Guessers, SpreadGuessingTest,
    ::testing::Values(SpreadGuessing{"OneName", [](int) { return std::string("alice"); }},
                      // Names without accounts, a new one each time: no name is ever slowed, so
                      // only the checking queue's order keeps the owner's place.
                      SpreadGuessing{"ANamePerGuess", [](int n) { return "nobody" + std::to_string(n); }}),
    [](const ::testing::TestParamInfo<SpreadGuessing>& info) { return std::string(info.param.label); });

} // namespace
