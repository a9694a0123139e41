#pragma once
// The demo application running on 127.0.0.1 on a free port, in a temporary program folder
// with Files/ and Templates/, and a browser-like client that keeps the cookie and form token.

#include "DemoApplication.h"

#include "support/TempFolder.h"
#include "web/WebServer.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace demo {

class FakeClock : public platform::web::Clock {
public:
    TimePoint Now() const override { return TimePoint(TimePoint::duration(now_.load())); }
    void Advance(std::chrono::steady_clock::duration by) { now_ += by.count(); }

private:
    std::atomic<TimePoint::rep> now_{1000000000};
};

inline constexpr const char* kChromeAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

struct DemoServerOptions {
    std::size_t maxSessions = 1000;
};

class DemoServer {
public:
    explicit DemoServer(DemoServerOptions options = {});
    ~DemoServer();

    int Port() const noexcept { return port_; }
    DemoController& Controller() noexcept { return controller_; }
    FakeClock& Clock() noexcept { return clock_; }
    platform::web::WebServer& Server() noexcept { return *server_; }
    const testsupport::TempFolder& Folder() const noexcept { return folder_; }

private:
    testsupport::TempFolder folder_;
    DemoController controller_;
    FakeClock clock_;
    std::unique_ptr<platform::web::WebServer> server_;
    int port_ = 0;
};

// Lays out the demo's Files/ and Templates/ under `folder`.
void WriteDemoFiles(const testsupport::TempFolder& folder);

// A self-signed certificate for 127.0.0.1 (cert.pem) and its key encrypted with `password`
// (key.pem) in `folder`, made by the openssl tool; false when it could not be made.
bool MakeCertificate(const testsupport::TempFolder& folder, const std::string& password);

// A browser: GET / to start, then postbacks carrying the cookie and the last page's token.
class DemoBrowser {
public:
    explicit DemoBrowser(int port, std::string userAgent = kChromeAgent, std::string accept = "text/html");

    // Connects from the loopback address `address` (127.0.0.2, ...) from now on, as a browser
    // of another home would.
    void ConnectFrom(const std::string& address);
    // Keeps one connection open across requests, as a browser does, instead of one a request.
    void KeepConnection() { client_.set_keep_alive(true); }
    int Start();
    // Posts `event` (a component path) with `argument`, the given input values and the token.
    // A post's answer is a redirect to the address of its page, which is loaded as a browser
    // does (Followed); AsSent keeps the post's own answer.
    enum class Answer { Followed, AsSent };
    int Click(const std::string& event, const std::string& argument = "",
              std::map<std::string, std::string> fields = {}, Answer answer = Answer::Followed);
    // GET of an address of this server ("/?v=..."), as history or a reload loads it.
    int Load(const std::string& address);
    // The address of the page the last followed post showed ("" before any).
    const std::string& LastView() const noexcept { return lastView_; }
    // Posts exactly `fields` (no token added), url-encoded or as a browser does, multipart.
    int PostRaw(const std::multimap<std::string, std::string>& fields);
    int PostMultipart(const std::multimap<std::string, std::string>& fields);
    // A file, with `extra` headers beside the cookie (a browser's conditions, say).
    int GetFile(const std::string& path, const httplib::Headers& extra = {});

    const std::string& Page() const noexcept { return page_; }
    const std::string& Token() const noexcept { return token_; }
    const std::string& SessionCookie() const noexcept { return cookie_; }
    void SetSessionCookie(std::string cookie) { cookie_ = std::move(cookie); }
    const httplib::Headers& LastHeaders() const noexcept { return headers_; }
    std::string LastHeader(const std::string& name) const;

private:
    int Take(const httplib::Result& result);
    void KeepAnswer(const httplib::Response& answer);
    httplib::Headers BrowserHeaders() const;

    httplib::Client client_;
    std::string userAgent_;
    std::string accept_;
    std::string cookie_;
    std::string token_;
    std::string page_;
    std::string lastView_;
    httplib::Headers headers_;
};

// The text of the lblResult label on a work-form page.
std::string ResultText(const std::string& page);

// A request sent byte for byte as written (for paths an HTTP client would normalise).
struct RawReply {
    int status = 0;
    std::string body;
};
RawReply RawGet(int port, const std::string& target, const std::string& cookie = "");

} // namespace demo
