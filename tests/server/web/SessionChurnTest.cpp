// The sign-in page while forty addresses open sessions as fast as they can: the session table
// is full the whole time, and the owner, loading the page and typing before he clicks, must
// still sign in every time.
#include "WebSessionFixture.h"

#include <httplib.h>

#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

// GET / without a cookie over one kept-alive connection from `address`, again and again.
class SessionChurner {
public:
    SessionChurner(int port, const std::string& address, std::atomic<long>& made)
        : client_("127.0.0.1", port), made_(made) {
        client_.set_keep_alive(true);
        client_.set_read_timeout(10, 0);
        client_.set_socket_options([address](int socket) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
            ::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        });
        thread_ = std::thread([this] { Run(); });
    }
    ~SessionChurner() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        // A real attack's clients run on other machines: theirs must not take the CPU the
        // server under test needs.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        while (!stop_) {
            const auto answer = client_.Get("/", {{"User-Agent", demo::kChromeAgent}});
            if (answer && answer->status == 200)
                ++made_;
        }
    }

    httplib::Client client_;
    std::atomic<long>& made_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(WebSessionTest, TheOwnerSignsInEveryTimeWhileFortyAddressesChurnSessions) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    constexpr std::size_t kTable = 1000;  // the server's limit of live sessions
    std::atomic<long> made{0};
    std::vector<std::unique_ptr<SessionChurner>> churners;
    for (int address = 1; address <= 40; ++address)
        churners.push_back(std::make_unique<SessionChurner>(port, "127.1.0." + std::to_string(address), made));
    ASSERT_TRUE(Eventually([&] { return server->Sessions().LiveCount() >= kTable; }, 60s))
        << server->Sessions().LiveCount() << " sessions";

    int signedIn = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        Browser owner(port);
        owner.ConnectFrom("127.0.0.5");
        ASSERT_EQ(owner.Start(), 200);
        // While he types, more sessions are made than the table holds: under a rule that ends
        // the oldest unsigned session of any address, his would be gone.
        const long before = made;
        ASSERT_TRUE(Eventually([&] { return made >= before + static_cast<long>(kTable + kTable / 2); }, 60s))
            << made - before << " sessions made while he typed";
        ASSERT_EQ(owner.SignIn("alice", "Secret1"), 200);
        if (!owner.MenuCaptions().empty())
            ++signedIn;
        else
            ADD_FAILURE() << "attempt " << attempt << ": " << owner.Page().substr(0, 400);
    }
    const long total = made;
    churners.clear();
    EXPECT_EQ(signedIn, 5);
    std::cout << "[ FIGURES  ] " << total << " sessions made by the churners\n";
}

} // namespace
