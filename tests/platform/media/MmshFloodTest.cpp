// One address opening connections to a station's port as fast as it can, and sending nothing
// on them, must not hold up the station's players: the server's loop goes on sending while it
// takes the flood in, and the flood's connections stay within their caps.
#include "media/MmshServer.h"
#include "media/MmshSocket.h"

#include "MmshTestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace platform::media;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::FreeLoopbackPort;
using testsupport::MmshTestClient;
using testsupport::PlayRequest;

namespace {

constexpr int kPlayers = 10;
constexpr auto kLongestAllowedGap = 1500ms;
// Long enough for a flood to pile up connections in the kernel's queue and the server's
// index many times over; a longer run (the figures of a release note) is asked for with
// HALVIK_FLOOD_SECONDS.
constexpr int kDefaultFloodSeconds = 4;
constexpr auto kPacketInterval = 20ms;
// Descriptors kept for the server's players and the test's own files.
constexpr std::size_t kDescriptorsSpared = 512;

int FloodSeconds() {
    const char* asked = std::getenv("HALVIK_FLOOD_SECONDS");
    const int seconds = asked != nullptr ? std::atoi(asked) : 0;
    return seconds > 0 ? seconds : kDefaultFloodSeconds;
}

// How many connections the flood holds open at once: half of what this process may open
// (the server shares the process and, were it to keep every connection, would hold as many).
std::size_t FloodConnections() {
    const auto limit = RaiseOpenFileLimit();
    const auto held = limit > 2 * kDescriptorsSpared ? (limit - kDescriptorsSpared) / 2 : 0;
    if (limit < 20000)
        std::cerr << "open-file limit " << limit << " (soft raised to hard): the flood holds " << held
                  << " connections at once instead of about 9,700 at a limit of 20,000\n";
    return held;
}

// Opens connections from 127.0.0.2 without sending anything, as fast as it can, keeping the
// newest `keepOpen` and dropping the oldest with a reset (no TIME_WAIT to run out of ports).
class Flood {
public:
    Flood(unsigned short port, std::size_t keepOpen, std::chrono::seconds duration)
        : thread_([this, port, keepOpen, duration] { Run(port, keepOpen, Clock::now() + duration); }) {}
    ~Flood() { Wait(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void Wait() {
        if (thread_.joinable())
            thread_.join();
    }
    std::size_t Opened() const { return opened_.load(); }

private:
    void Run(unsigned short port, std::size_t keepOpen, Clock::time_point end) {
        std::deque<platform::files::FileDescriptor> open;
        while (Clock::now() < end) {
            auto socket = Connect(port);
            if (!socket.valid()) {
                open.clear(); // out of ports or descriptors: start again
                continue;
            }
            ++opened_;
            open.push_back(std::move(socket));
            if (open.size() > keepOpen)
                open.pop_front();
        }
    }

    static platform::files::FileDescriptor Connect(unsigned short port) {
        platform::files::FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.valid())
            return socket;
        const linger reset{1, 0};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            (::connect(socket.get(), reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 &&
             errno != EINPROGRESS))
            return {};
        return socket;
    }

    std::atomic<std::size_t> opened_{0};
    std::thread thread_;
};

// A player reading its stream on a thread of its own, noting the longest wait between chunks.
class TimedPlayer {
public:
    explicit TimedPlayer(unsigned short port) : client_(port, "127.0.0.3") {
        client_.Send(PlayRequest());
        joined_ = client_.ReadHead().find("200 OK") != std::string::npos && client_.ReadChunk().has_value();
        reader_ = std::thread([this] { Read(); });
    }
    ~TimedPlayer() {
        stop_ = true;
        reader_.join();
    }
    TimedPlayer(const TimedPlayer&) = delete;
    TimedPlayer& operator=(const TimedPlayer&) = delete;

    bool Joined() const { return joined_; }
    std::chrono::milliseconds LongestGap() const { return std::chrono::milliseconds(longestGapMs_.load()); }

private:
    void Read() {
        auto last = Clock::now();
        while (!stop_) {
            const bool got = client_.ReadChunk(200ms).has_value();
            const auto now = Clock::now();
            const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            if (gap > longestGapMs_)
                longestGapMs_ = gap;
            if (got)
                last = now;
            else if (client_.IsClosed())
                return; // the gap then grows no further; a dropped player is caught below
        }
    }

    MmshTestClient client_;
    bool joined_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<long long> longestGapMs_{0};
    std::thread reader_;
};

TEST(MmshFloodTest, PlayersKeepTheirStreamWhileOneAddressFloodsThePort) {
    const auto keepOpen = FloodConnections();
    if (keepOpen < 1000)
        GTEST_SKIP() << "the open-file limit leaves no room for a flood";
    const auto port = FreeLoopbackPort();
    MmshServerOptions options;
    options.port = port;
    options.maxUsers = 2 * kPlayers;
    options.bindAddress = "127.0.0.1";
    MmshServer server(options, nullptr, nullptr);
    server.SetHeader(std::string(80, 'H') + std::string(50, 'd'));

    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        for (auto next = Clock::now(); feeding; next += kPacketInterval) {
            server.PushPacket(std::string(1000, 'p'), true);
            std::this_thread::sleep_until(next + kPacketInterval);
        }
    });
    std::vector<std::unique_ptr<TimedPlayer>> players;
    for (int i = 0; i < kPlayers; ++i)
        players.push_back(std::make_unique<TimedPlayer>(port));

    const auto seconds = FloodSeconds();
    const auto started = Clock::now();
    {
        Flood flood(port, keepOpen, std::chrono::seconds(seconds));
        flood.Wait();
        const auto took = std::chrono::duration<double>(Clock::now() - started).count();
        std::cerr << "flood: " << flood.Opened() << " connections in " << took << " s ("
                  << static_cast<long>(static_cast<double>(flood.Opened()) / took) << " a second), up to "
                  << keepOpen << " open at once\n";
    }
    // The players go on for a moment after the flood, while the server sheds what it left.
    std::this_thread::sleep_until(Clock::now() + 1s);
    std::chrono::milliseconds longest{0};
    for (const auto& player : players) {
        EXPECT_TRUE(player->Joined());
        longest = std::max(longest, player->LongestGap());
    }
    std::cerr << "longest gap between packets of " << kPlayers << " players: " << longest.count() << " ms\n";
    EXPECT_LT(longest, kLongestAllowedGap);
    EXPECT_EQ(server.ClientCount(), kPlayers) << "a player was dropped";
    feeding = false;
    feeder.join();
    players.clear();
}

} // namespace
