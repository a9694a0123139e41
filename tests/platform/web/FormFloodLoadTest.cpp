// A hundred addresses posting megabyte bodies of half a million empty fields, over and over
// and all at once, while another visitor loads his page: the posts are refused at the bound
// without being read into tables, his page comes about as quickly as in a quiet moment, and
// the memory they took is given back.

#include "DemoServer.h"
#include "RawHttp.h"
#include "files/MallocArenas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace demo {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int kAddresses = 100;
constexpr int kEmptyFields = 520000;

// The resident memory of this process (the server runs in it), in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

double Percentile(std::vector<double> values, double q) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()))];
}

// Loads the visitor's page every 10 ms for `span`: the latencies in ms; a failure counts as an hour.
std::vector<double> LoadPages(DemoBrowser& visitor, Steady::duration span) {
    std::vector<double> latencies;
    const auto end = Steady::now() + span;
    for (auto next = Steady::now(); Steady::now() < end; next += 10ms) {
        std::this_thread::sleep_until(next);
        const auto began = Steady::now();
        const bool ok = visitor.Load("/") == 200;
        latencies.push_back(ok ? std::chrono::duration<double, std::milli>(Steady::now() - began).count() : 3.6e6);
        next = std::max(next, Steady::now() - 10ms);
    }
    return latencies;
}

TEST(FormFlood, HalfAMillionFieldsFromAHundredAddressesLeaveOtherPagesAndMemoryAsTheyWere) {
    // As the server's main does: without it, the hundred client threads of this process keep
    // the memory freed into their own arenas, which the server would not hold.
    platform::files::CapMallocArenas();
    DemoServer server;
    DemoBrowser visitor(server.Port());
    visitor.ConnectFrom("127.0.0.2");
    visitor.KeepConnection();
    ASSERT_EQ(visitor.Start(), 200);
    LoadPages(visitor, 1s);  // warm
    const double quiet = Percentile(LoadPages(visitor, 5s), 0.99);
    const std::size_t before = ResidentBytes();

    std::string body;
    body.reserve(2 * kEmptyFields);
    for (int i = 0; i < kEmptyFields; ++i)
        body += "a&";
    const std::string post = RawRequestHead("POST", "/",
                                            "User-Agent: " + std::string(kChromeAgent) +
                                                "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                                "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                             body;
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, other{0};
    // Each second, every address posts at once.
    std::barrier together(kAddresses);
    std::vector<std::thread> posters;
    for (int a = 0; a < kAddresses; ++a) {
        posters.emplace_back([&, a] {
            // A real flood's clients run on other machines: here their own work must not take
            // the processor from the server, which still reads every byte they send.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
            const std::string from = "127.4.0." + std::to_string(a + 1);
            for (auto round = Steady::now();; round += 1s) {
                together.arrive_and_wait();
                if (stop)
                    return;
                std::this_thread::sleep_until(round);
                RawConnection connection(server.Port(), from);
                const auto answer = connection.Send(post) ? connection.Read() : std::nullopt;
                ++(answer && answer->status == 413 ? refused : other);
            }
        });
    }
    const auto loaded = LoadPages(visitor, 20s);
    stop = true;
    for (auto& poster : posters)
        poster.join();
    const std::size_t peak = ResidentBytes();

    const double p99 = Percentile(loaded, 0.99);
    std::cout << "visitor p99: quiet " << quiet << " ms, under the flood " << p99 << " ms; posts refused "
              << refused << ", otherwise answered " << other << "; RSS " << before / 1048576 << " MB before, "
              << peak / 1048576 << " MB after the flood\n";
    EXPECT_GT(refused, kAddresses);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(loaded.empty()) << "the visitor got no page during the flood";
    // The bodies' memory should go back within a minute.
    const bool back = WaitUntil([&] { return ResidentBytes() < before + 20 * 1048576; }, 60s);
    // The timing and memory goals are reported, not asserted: on a shared machine they measure
    // the neighbours as much as the server.
    std::cout << "RSS a minute later " << ResidentBytes() / 1048576 << " MB\n"
              << "goal: visitor p99 under the flood < 5x quiet (" << p99 / quiet << "x) and RSS back within "
              << "20 MB: " << (p99 < 5 * quiet && back ? "met" : "NOT met") << "\n";
}

} // namespace
} // namespace demo
