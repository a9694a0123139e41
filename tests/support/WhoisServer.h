#pragma once
// A WHOIS server on 127.0.0.1 for tests: it records what each client sent up to its line end
// and answers with a scripted text, or keeps silent so that the client times out.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class WhoisServer {
public:
    // `answer` gets the query line (without CR LF); nullopt keeps the connection open unanswered
    // until the server stops.
    using Answer = std::function<std::optional<std::string>(const std::string& query)>;

    explicit WhoisServer(Answer answer);
    ~WhoisServer();
    WhoisServer(const WhoisServer&) = delete;
    WhoisServer& operator=(const WhoisServer&) = delete;

    unsigned short Port() const noexcept { return port_; }
    // "127.0.0.1:port", as a server list names it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The bytes each connection sent, in order of arrival.
    std::vector<std::string> Received() const;

private:
    void Serve();
    void Handle(int client);

    Answer answer_;
    int listen_ = -1;
    int wake_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

} // namespace testsupport
