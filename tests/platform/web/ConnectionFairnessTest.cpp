// One client streaming pipelined requests shares its I/O loop: another client's worst waits on
// that loop stay within a few times what they are on a quiet server. Timed, so it runs alone.

#include "DemoServer.h"
#include "RawHttp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace demo {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// The 99th percentile of `count` requests one after another on one kept-alive connection.
Steady::duration P99(int port, int count) {
    RawConnection connection(port, "127.0.0.2");
    std::vector<Steady::duration> waits;
    for (int i = 0; i < count; ++i) {
        const auto start = Steady::now();
        if (!connection.Send(RawRequestHead("GET", "/files/help.htm")))
            return Steady::duration::max();
        const auto answer = connection.Read();
        if (!answer || answer->status != 200)
            return Steady::duration::max();
        waits.push_back(Steady::now() - start);
    }
    std::sort(waits.begin(), waits.end());
    return waits[waits.size() * 99 / 100];
}

TEST(ConnectionFairness, APipeliningClientDoesNotHoldTheLoopItShares) {
    DemoServer server({.ioThreads = 1});  // one loop: both clients share it
    constexpr int kSamples = 300;
    P99(server.Port(), 50);  // warm
    const auto quiet = P99(server.Port(), kSamples);

    // A client that keeps 100,000 pipelined GETs coming and reads what comes back.
    const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::thread sender([busy] {
        std::string batch;
        for (int i = 0; i < 1000; ++i)
            batch += RawRequestHead("GET", "/files/help.htm");
        for (int i = 0; i < 100; ++i)
            for (std::size_t sent = 0; sent < batch.size();) {
                const ssize_t n = ::send(busy, batch.data() + sent, batch.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += static_cast<std::size_t>(n);
            }
    });
    std::atomic<long> received{0};
    std::thread reader([busy, &received] {
        char bytes[64 * 1024];
        ssize_t n;
        while ((n = ::recv(busy, bytes, sizeof bytes, 0)) > 0)
            received += n;
    });
    ASSERT_TRUE(WaitUntil([&] { return received > 1024 * 1024; }));  // the stream under way
    const auto loaded = P99(server.Port(), kSamples);
    const bool stillStreaming = received < 100000L * 300;
    ::shutdown(busy, SHUT_RDWR);
    sender.join();
    reader.join();
    ::close(busy);
    EXPECT_TRUE(stillStreaming) << "the stream ended before the measure did";

    const auto ms = [](Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("p99 quiet %.3f ms, beside a pipelining client %.3f ms\n", ms(quiet), ms(loaded));
    // Five times the quiet figure, and never less than a few milliseconds: a busy machine's
    // scheduler alone moves the quiet figure that much.
    EXPECT_LE(loaded, std::max<Steady::duration>(5 * quiet, 5ms));
}

} // namespace
} // namespace demo
