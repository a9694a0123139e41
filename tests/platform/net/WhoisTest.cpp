#include "net/Whois.h"

#include "support/Loopback.h"
#include "support/WhoisServer.h"

#include <gtest/gtest.h>

namespace {

using platform::net::WhoisOptions;
using platform::net::WhoisQuery;
using testsupport::WhoisServer;

WhoisServer::Answer Fixed(std::string text) {
    return [text](const std::string&) { return std::optional<std::string>(text); };
}

TEST(Whois, SendsOneLineAndReturnsTheAnswerUntilTheServerCloses) {
    WhoisServer server([](const std::string& query) {
        return std::optional<std::string>("% record of " + query + "\r\nnetname: LOOP\r\n");
    });
    EXPECT_EQ(WhoisQuery(server.Address(), "192.0.2.7"), "% record of 192.0.2.7\r\nnetname: LOOP\r\n");
    EXPECT_EQ(server.Received(), std::vector<std::string>{"192.0.2.7\r\n"});
}

TEST(Whois, LineBreaksInTheQueryNeverMakeASecondCommand) {
    WhoisServer server(Fixed("ok"));
    for (const char* query : {"a.example\r\nhelp", "a.example\nhelp", "a.example\rhelp\r\n"})
        EXPECT_EQ(WhoisQuery(server.Address(), query), "ok");
    EXPECT_EQ(server.Received(),
              (std::vector<std::string>{"a.examplehelp\r\n", "a.examplehelp\r\n", "a.examplehelp\r\n"}));
}

TEST(Whois, AnswersAreUtf8WithWindows1252ReadForOtherBytes) {
    const struct {
        std::string sent, shown;
    } cases[] = {
        {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e"},          // UTF-8 as it is
        {"Stra\xDF" "e M\xFCller", "Stra\xC3\x9F" "e M\xC3\xBCller"},  // Windows-1252
        {"price \x80 5", "price \xE2\x82\xAC 5"},
    };
    for (const auto& c : cases) {
        WhoisServer server(Fixed(c.sent));
        EXPECT_EQ(WhoisQuery(server.Address(), "x"), c.shown);
    }
}

TEST(Whois, ALongAnswerIsCutAtTheCap) {
    WhoisServer server(Fixed(std::string(300000, 'a')));
    WhoisOptions options;
    options.maxAnswerBytes = 100000;
    EXPECT_EQ(WhoisQuery(server.Address(), "x", options).size(), 100000u);
}

TEST(Whois, ASilentServerTimesOut) {
    WhoisServer server([](const std::string&) { return std::optional<std::string>(); });
    WhoisOptions options;
    options.readTimeout = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(WhoisQuery(server.Address(), "x", options), std::runtime_error);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Whois, UnreachableOrMalformedServersThrow) {
    const std::string refused = "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    for (const std::string& server : {refused, std::string("127.0.0.1:port"), std::string("127.0.0.1:0"),
                                      std::string("")})
        EXPECT_THROW(WhoisQuery(server, "x"), std::runtime_error) << server;
}

} // namespace
