// A process the server starts (a player, a helper program) holds a copy of every descriptor
// until it runs its program. Connections the server closes meanwhile must be gone for good:
// their sockets live on in the child, and nothing of them may reach the server again.

#include "DemoServer.h"
#include "RawHttp.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace demo {
namespace {

TEST(ListenerChildProcess, ConnectionsClosedWhileAChildHoldsTheirSocketsStayGone) {
    DemoServer server;
    constexpr int kConnections = 8;
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<RawConnection>(server.Port()));
        // Answered once: the server holds its end of the connection now.
        ASSERT_TRUE(clients.back()->Send(RawRequestHead("GET", "/files/help.htm")));
        const auto answer = clients.back()->Read();
        ASSERT_TRUE(answer && answer->status == 200);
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
    for (auto& client : clients) {
        ASSERT_TRUE(client->Send(RawRequestHead("GET", "/files/help.htm", "Connection: close\r\n")));
        const auto answer = client->Read();
        ASSERT_TRUE(answer && answer->status == 200);
        EXPECT_TRUE(client->EndsWithin(std::chrono::seconds(4))) << "no end came";
    }
    // Past the time the server waits for a client's own end, the server has let go of every
    // connection; stirring them now must reach nothing of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    for (auto& client : clients) {
        client->Send("x");
        client->Close();
    }
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
    ::close(release[1]);  // the child ends
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(RawGet(server.Port(), "/files/help.htm").status, 200);
}

} // namespace
} // namespace demo
