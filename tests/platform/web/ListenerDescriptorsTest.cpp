// A listener whose process has no descriptor left for a waiting connection: it neither spins
// on the listening socket nor stays shut once the crowd has gone.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace demo {
namespace {

// A connection from 127.0.0.`from`.
int ConnectTo(int port, int from) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000000u + static_cast<std::uint32_t>(from));
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

double OwnCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(ListenerDescriptors, OutOfDescriptorsTheListenerShedsConnectionsWithoutSpinning) {
    int portPipe[2], donePipe[2], cpuPipe[2];
    ASSERT_EQ(::pipe(portPipe), 0);
    ASSERT_EQ(::pipe(donePipe), 0);
    ASSERT_EQ(::pipe(cpuPipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The server alone in a process of 64 descriptors, which its own files and loops
        // take a good part of.
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        double cpu = -1;
        {
            DemoServer server;
            const int port = server.Port();
            [[maybe_unused]] auto sent = ::write(portPipe[1], &port, sizeof port);
            char byte;
            [[maybe_unused]] auto got = ::read(donePipe[0], &byte, 1);
            cpu = OwnCpuSeconds();
        }
        [[maybe_unused]] auto sent = ::write(cpuPipe[1], &cpu, sizeof cpu);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int port = 0;
    ASSERT_EQ(::read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));

    // Three times what the server can hold, from four addresses (each may hold 32), kept open
    // a while.
    std::vector<int> crowd;
    for (int i = 0; i < 120; ++i)
        if (const int fd = ConnectTo(port, 2 + i % 4); fd >= 0)
            crowd.push_back(fd);
    EXPECT_GT(crowd.size(), 100u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (const int fd : crowd)
        ::close(fd);
    // Its places come back as the crowd's connections end.
    bool answered = false;
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        answered = RawGet(port, "/files/help.htm").status == 200;
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(answered) << "the server stayed shut after the crowd left";

    [[maybe_unused]] auto sent = ::write(donePipe[1], "x", 1);
    double cpu = -1;
    ASSERT_EQ(::read(cpuPipe[0], &cpu, sizeof cpu), static_cast<ssize_t>(sizeof cpu));
    ::waitpid(child, nullptr, 0);
    // Turning the crowd away costs next to nothing; a loop retrying the listening socket while
    // no descriptor is free would have used a whole core for the 1.5 s.
    EXPECT_LT(cpu, 0.6) << "CPU seconds the server used";
}

} // namespace
} // namespace demo
