#include "net/HttpGet.h"

#include "support/Loopback.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace {

using platform::net::HttpGet;

using testsupport::FreeLoopbackPort;
using testsupport::Gzip;

// A page server on 127.0.0.1 for the length of one test.
class LoopbackPages : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("Current IP Address: 84.12.3.9", "text/html");
        });
        server_.Get("/gzip", [](const httplib::Request& req, httplib::Response& res) {
            // A type the test server does not compress again on its own.
            res.set_content(Gzip("zipped body"), "application/octet-stream");
            res.set_header("Content-Encoding", "gzip");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/plain");
        });
        // A page that never ends, a byte at a time: no read ever waits long.
        server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // A type the test server does not compress (which would hold the bytes back).
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return !stopping_ && sink.write("x", 1);
            });
        });
        // A small answer that inflates to megabytes.
        server_.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Gzip(std::string(8 << 20, '0')), "application/octet-stream");
            res.set_header("Content-Encoding", "gzip");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    std::atomic<bool> stopping_{false};
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(LoopbackPages, ReturnsTheBodyOfPlainGzippedAndRedirectedPages) {
    const struct {
        const char* path;
        const char* body;
    } cases[] = {
        {"/plain", "Current IP Address: 84.12.3.9"},
        {"/gzip", "zipped body"},
        {"/moved", "Current IP Address: 84.12.3.9"},
    };
    for (const auto& c : cases) {
        const auto result = HttpGet(Url(c.path));
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 200) << c.path;
        EXPECT_EQ(result->body, c.body) << c.path;
    }
}

TEST_F(LoopbackPages, AnErrorStatusIsStillAResponse) {
    const auto result = HttpGet(Url("/missing"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body, "not here");
}

// The page asked for is on the other side of the internet: whoever answers (or stands in the
// way) must not hold the asking thread for ever nor fill the memory.
TEST_F(LoopbackPages, AnAnswerThatNeverEndsOrInflatesWithoutLimitIsNoResult) {
    const platform::net::HttpGetOptions options{std::chrono::milliseconds(1000),
                                                std::chrono::milliseconds(1000),
                                                std::chrono::milliseconds(1500), 1 << 20};
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(HttpGet(Url("/trickle"), options));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    EXPECT_FALSE(HttpGet(Url("/bomb"), options));
    // Within the limits a page still comes whole.
    const auto plain = HttpGet(Url("/gzip"), options);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "zipped body");
}

TEST_F(LoopbackPages, AnAddressWithoutSchemeIsReadAsHttp) {
    const auto result = HttpGet("127.0.0.1:" + std::to_string(port_) + "/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "Current IP Address: 84.12.3.9");
}

TEST(HttpGetTest, NoResultWithoutAResponse) {
    // A port that was just free: nothing listens there.
    const int freePort = FreeLoopbackPort();
    EXPECT_FALSE(HttpGet("http://127.0.0.1:" + std::to_string(freePort) + "/"));
    EXPECT_FALSE(HttpGet("gopher://127.0.0.1/"));
    EXPECT_FALSE(HttpGet("http://"));
}

} // namespace
