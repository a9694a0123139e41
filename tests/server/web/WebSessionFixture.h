#pragma once
// The server's web interface in process on 127.0.0.1: a temporary program folder (the shipped
// templates and files, Server.xml, Users.xml with hashed passwords), the real controller and
// web server over a set of shared objects whose stations use fake graphs, the log captured in
// memory, and browsers that keep their cookie and form token.

#include "AppLog.h"
#include "ServerController.h"
#include "StationTestSupport.h"

#include "DemoServer.h"
#include "support/TempFolder.h"
#include "web/CurrentSession.h"
#include "web/Session.h"
#include "web/WebServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TDataModule1;

namespace sessiontest {

struct UserRow {
    std::string name;
    std::string password;
    bool active = true;
    int port = 0;
    std::set<std::string> access;  // "AudioAccess", "CameraAccess", ...
    std::string audioProfile = "128StereoAudio";
    // Stored as it stands, as in an account not saved since passwords were hashed.
    bool plainPassword = false;
};

// Users.xml holding `rows`, passwords stored with the hash routine (unless plain), ids from 1001.
std::string UsersXml(const std::vector<UserRow>& rows);
// Server.xml with one row.
std::string ServerXml(const std::string& logOutFile);

struct LibrarySong {
    std::string artist;
    std::string song;
    std::filesystem::path file;
};
// Audio.xml holding `songs`, their Row_IDs from 1.
std::string AudioLibraryXml(const std::vector<LibrarySong>& songs);
// `text` as an XML attribute value.
std::string XmlAttribute(const std::string& text);

// "Message|MType" of every row logged.
class CapturedLog : public LogSink {
public:
    void RowLogged(const LogRow& row) override;
    std::vector<std::string> Rows() const;
    bool Has(const std::string& row) const;
    // The names of the threads that logged `row`, once per time it was logged.
    std::vector<std::string> ThreadsThatLogged(const std::string& row) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> rows_;
    std::vector<std::string> threads_;  // the thread that logged each row
};

// A browser of the Halvik pages.
class Browser : public demo::DemoBrowser {
public:
    explicit Browser(int port) : demo::DemoBrowser(port) {}
    // Posts the sign-in form.
    int SignIn(const std::string& name, const std::string& password);
    // Clicks the menu item shown with `caption`; -2 when the page shows no such item.
    int Menu(const std::string& caption);
    // The captions of the menu items the page shows as clickable.
    std::vector<std::string> MenuCaptions() const;
    bool Shows(const std::string& text) const { return Page().find(text) != std::string::npos; }
};

// The codec names ffprobe reports for `url`, one a line, or "<failed>".
std::string ProbeCodecs(const std::filesystem::path& scratch, const std::string& url);

// The links the component `path` renders: (posted argument, shown text as HTML).
std::vector<std::pair<std::string, std::string>> Links(const std::string& page, const std::string& path);
// The argument of the link of `path` showing `text` (given unescaped); nothing when none does.
std::optional<std::string> LinkArgument(const std::string& page, const std::string& path, const std::string& text);
// The texts of the links `path` shows, a grid's title links left out.
std::vector<std::string> LinkTexts(const std::string& page, const std::string& path);
// What the component `path` renders, from its element up to the end of its first table.
std::string GridHtml(const std::string& page, const std::string& path);

inline constexpr const char* kMenuPath = "RegionMain.framMenu1.IWRegion1.fraMainMenu";

// Waits (up to `limit`) for `condition` to hold; false when it never did.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Has the stream thread a running station?
inline bool HasStation(TStationThread& thread) {
    std::lock_guard lock(thread.Mutex());
    return thread.FStation != nullptr;
}

class WebSessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes Users.xml and starts the web server (once).
    void Start(const std::vector<UserRow>& users);
    std::unique_ptr<Browser> NewBrowser() { return std::make_unique<Browser>(port); }
    // A browser signed in as `name`.
    std::unique_ptr<Browser> SignedIn(const std::string& name, const std::string& password);

    // A session of the server made in process and current on this thread, its data module
    // holding `user`'s name and settings: pages made in it are driven by calling their
    // handlers. After Start; ends with the test.
    TDataModule1& InProcessSession(const std::string& user);

    // The client list's entries: (user, in use, session set).
    std::vector<ClientObject*> Entries();
    std::string ReadFile(const std::string& name) const { return testsupport::ReadAll(folder / name); }

    testsupport::TempFolder folder;
    std::shared_ptr<CapturedLog> log = std::make_shared<CapturedLog>();
    std::shared_ptr<AppLog> appLog;
    std::shared_ptr<stationtest::FakeGraphFactory> graphs = std::make_shared<stationtest::FakeGraphFactory>();
    std::unique_ptr<ServerObjects> objects;  // made once the paths point at the folder
    ConnectionCounter connections;
    demo::FakeClock clock;
    // The listener's I/O threads, set before Start; 0 is one per core.
    unsigned ioThreads = 0;
    std::unique_ptr<TIWServerController> controller;
    std::unique_ptr<platform::web::WebServer> server;
    int port = 0;
    std::unique_ptr<platform::web::Session> session;  // the in-process session, once made

private:
    class NoCloser : public platform::web::SessionCloser {
    public:
        void RequestClose(const std::string&) override {}
    };
    NoCloser closer_;
    std::optional<platform::web::CurrentSessionScope> current_;
};

} // namespace sessiontest
