// A process the server starts (a player, a helper program) holds a copy of every descriptor
// until it runs its program. Connections the server closes meanwhile must be gone for good:
// their sockets live on in the child, and nothing of them may reach the server again.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace demo {
namespace {

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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

// Reads until `marker` has arrived, or the end with `untilEnd`, within a few seconds.
std::string ReadAnswer(int fd, const std::string& marker, bool untilEnd) {
    std::string got;
    char bytes[4096];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0)
            return got;
        const ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
        if (n <= 0)
            return got;
        got.append(bytes, static_cast<std::size_t>(n));
        if (!untilEnd && got.find(marker) != std::string::npos)
            return got;
    }
}

TEST(ListenerChildProcess, ConnectionsClosedWhileAChildHoldsTheirSocketsStayGone) {
    DemoServer server;
    const std::string request = "GET /files/help.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    constexpr int kConnections = 8;
    std::vector<int> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(Connect(server.Port()));
        ASSERT_GE(clients.back(), 0);
        // Answered once: the server holds its end of the connection now.
        ASSERT_EQ(::send(clients.back(), (request + "\r\n").data(), request.size() + 2, MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size() + 2));
        ASSERT_NE(ReadAnswer(clients.back(), "help page", false).find("help page"), std::string::npos);
    }
    // A child holding a copy of every descriptor, the server's ends among them, until told.
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(release[1]);
        char byte;
        [[maybe_unused]] const auto read = ::read(release[0], &byte, 1);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(release[0]);
    // The server ends each connection after this answer, though its socket lives on in the
    // child: the client sees the end all the same.
    const std::string closing = request + "Connection: close\r\n\r\n";
    for (const int client : clients) {
        ASSERT_EQ(::send(client, closing.data(), closing.size(), MSG_NOSIGNAL), static_cast<ssize_t>(closing.size()));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_NE(ReadAnswer(client, "", true).find("help page"), std::string::npos);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << "no end came";
    }
    // Past the time the server waits for a client's own end, the server has let go of every
    // connection; stirring them now must reach nothing of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    for (const int client : clients) {
        ::send(client, "x", 1, MSG_NOSIGNAL);
        ::close(client);
    }
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
    ::close(release[1]);  // the child ends
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
}

} // namespace
} // namespace demo
