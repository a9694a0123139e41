#pragma once
// Shared by the server core tests: a temporary program folder that the path constants point
// at, and a fake public-IP page on 127.0.0.1.

#include "AppPaths.h"
#include "support/Loopback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace coretest {

inline std::string TemplateBytes(const std::string& name) {
    return testsupport::ReadAll(std::filesystem::path(HALVIK_TEMPLATES_DIR) / name);
}

// A fresh program folder per test; no lookup ever leaves the machine.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
        InitAppPathsFor(folder_.path());
    }
    void TearDown() override { ClearAppPaths(); }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        return folder_.Write(name, bytes);
    }
    std::string Read(const std::string& name) const { return testsupport::ReadAll(folder_ / name); }
    const std::filesystem::path& Folder() const { return folder_.path(); }

    testsupport::TempFolder folder_;
};

using testsupport::Gzip;

// Serves `body` at "/" (gzip-encoded when asked) and counts the requests.
class FakeLookupPage {
public:
    explicit FakeLookupPage(std::string body, bool gzip = false) : body_(std::move(body)) {
        server_.Get("/", [this, gzip](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            // A type the test server never compresses on its own.
            res.set_content(gzip ? Gzip(body_) : body_, "application/octet-stream");
            if (gzip)
                res.set_header("Content-Encoding", "gzip");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeLookupPage() {
        server_.stop();
        thread_.join();
    }
    FakeLookupPage(const FakeLookupPage&) = delete;
    FakeLookupPage& operator=(const FakeLookupPage&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Requests() const { return requests_; }

private:
    std::string body_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> requests_{0};
};

// "[IPLOOKUP]" section text for main.ini.
inline std::string LookupSection(const std::string& host, const std::string& extra = "") {
    return "[IPLOOKUP]\r\nHOST=" + host + "\r\n" + extra;
}

} // namespace coretest
