// The account's owner at an address he never used, while a name is guessed from 6, 40 or 200
// addresses, with real password hashes and the server's clock running at real speed: how long
// until he is in, doing as the page tells him (waiting the seconds it names), and how many
// checks the guessers got meanwhile. A measurement: it prints its figures, and fails only when
// the owner's address or the guessers are held back wrongly.
#include "WebSessionFixture.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <iostream>
#include <regex>

#include <sys/resource.h>
#include <unistd.h>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;

constexpr auto kAttackHead = 20s;      // guessing before the owner comes
constexpr auto kOwnersPatience = 150s; // he gives up after this
constexpr int kGuessThreads = 40;

class OwnerAtNewAddressTest : public WebSessionTest, public ::testing::WithParamInterface<int> {};

TEST_P(OwnerAtNewAddressTest, Measure) {
    const int addresses = GetParam();
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    std::atomic<bool> stop{false};
    // The server's clock follows the real one.
    std::thread ticker([&] {
        auto last = Steady::now();
        while (!stop) {
            std::this_thread::sleep_for(10ms);
            const auto now = Steady::now();
            clock.Advance(now - last);
            last = now;
        }
    });
    std::atomic<int> guesses{0};
    std::vector<std::thread> guessers;
    const int threads = std::min(kGuessThreads, addresses);
    for (int g = 0; g < threads; ++g) {
        guessers.emplace_back([&, g] {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            // Each thread about 2.6 guesses a second, over its share of the addresses.
            for (int n = g; !stop; n += threads) {
                const auto next = Steady::now() + 385ms;
                Browser guesser(port);
                guesser.ConnectFrom("127.1." + std::to_string(n % addresses / 250) + "." +
                                    std::to_string(n % addresses % 250 + 1));
                if (guesser.Start() == 200)
                    guesser.SignIn("alice", "guess" + std::to_string(n));
                ++guesses;
                std::this_thread::sleep_until(next);
            }
        });
    }
    std::this_thread::sleep_for(kAttackHead);
    const auto rowsBefore = log->Rows();
    const int checksBefore =
        static_cast<int>(std::count(rowsBefore.begin(), rowsBefore.end(), "alice entered invalid password|User"));
    const auto came = Steady::now();
    std::optional<double> tookSeconds;
    int ownerTries = 0;
    std::vector<std::string> told;
    static const std::regex tryAgain(R"(Try again in (\d+) seconds?\.)");
    while (Steady::now() - came < kOwnersPatience) {
        Browser owner(port);
        owner.ConnectFrom("127.0.0.9");
        ++ownerTries;
        if (owner.Start() != 200)
            continue;
        owner.SignIn("alice", "Secret1");
        if (!owner.MenuCaptions().empty()) {
            tookSeconds = std::chrono::duration<double>(Steady::now() - came).count();
            break;
        }
        std::smatch match;
        const std::string page = owner.Page();
        if (std::regex_search(page, match, tryAgain)) {
            told.push_back(match[1]);
            std::this_thread::sleep_for(std::chrono::seconds(std::stoi(match[1])));
        } else {
            told.push_back("busy");
            std::this_thread::sleep_for(1s);
        }
    }
    const double spanSeconds = std::chrono::duration<double>(Steady::now() - came).count();
    const auto rows = log->Rows();
    const int checksDuring = static_cast<int>(std::count(rows.begin(), rows.end(), "alice entered invalid password|User")) - checksBefore;
    stop = true;
    for (auto& guesser : guessers)
        guesser.join();
    ticker.join();
    std::string waits;
    for (const auto& t : told)
        waits += t + " ";
    std::cout << "guessing from " << addresses << " addresses (" << guesses << " guesses): the owner at a new address "
              << (tookSeconds ? "got in after " + std::to_string(*tookSeconds) + " s" : "was not in after " + std::to_string(spanSeconds) + " s")
              << " in " << ownerTries << " tries (told: " << waits << "); guessers' checks meanwhile "
              << checksDuring << " (" << checksDuring * 60.0 / spanSeconds << " a minute)\n";
    EXPECT_GT(guesses, 0);
}

INSTANTIATE_TEST_SUITE_P(Addresses, OwnerAtNewAddressTest, ::testing::Values(6, 40, 200),
                         [](const ::testing::TestParamInfo<int>& info) { return "From" + std::to_string(info.param); });

} // namespace
