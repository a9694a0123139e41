// /files/ over HTTP: case-insensitive hits are served with their content types; every way out
// of the folder is refused; generated files need a live session; browsers may keep what they
// fetched and ask again with its validators.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {
namespace {

TEST(StaticFilesServer, WaysOutOfTheFolderAreRefused) {
    DemoServer server;
    const std::vector<std::string> targets = {
        "/files/../secret.txt",
        "/files/%2e%2e/secret.txt",
        "/files/%2E%2E/secret.txt",
        "/files/%252e%252e/secret.txt",
        "/files/..%5csecret.txt",
        "/files/..%5C..%5Csecret.txt",
        "/files/..\\secret.txt",
        "/files/sub/../../secret.txt",
        "/files/sub/%2e%2e/%2e%2e/secret.txt",
        "/files//etc/passwd",
        "/files/%2fetc%2fpasswd",
        "/files/C:/secret.txt",
        "/files/help.htm%00.gif",
        "/files/%00",
        "/files/link.txt",
        "/files/",
        "/files/sub",
        "/files/..",
    };
    for (const auto& target : targets) {
        const RawReply reply = RawGet(server.Port(), target);
        EXPECT_NE(reply.status, 200) << target;
        EXPECT_EQ(reply.body.find("TOP-SECRET"), std::string::npos) << target;
        EXPECT_EQ(reply.body.find("root:"), std::string::npos) << target;
    }
}

TEST(StaticFilesServer, NamesAndPrefixMatchWithoutRegardToCase) {
    DemoServer server;
    struct Case {
        const char* target;
        const char* body;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"/files/help.htm", "<html><body>help page</body></html>", "text/html"},
        {"/FILES/HELP.HTM", "<html><body>help page</body></html>", "text/html"},
        {"/Files/pics/arrow.gif", "GIF89a-arrow", "image/gif"},
        {"/files/PICS%2fARROW.GIF", "GIF89a-arrow", "image/gif"},
        {"/files/sub%5cinner.txt", "inner text", "text/plain"},
        {"/files/./sub//inner.txt", "inner text", "text/plain"},
        {"/files/types/a.jpg", "x", "image/jpeg"},
        {"/files/types/A.BMP", "x", "image/bmp"},
        {"/files/types/a.png", "x", "image/png"},
        {"/files/types/a.js", "x", "text/javascript"},
        {"/files/types/a.css", "x", "text/css"},
    };
    DemoBrowser browser(server.Port());
    for (const auto& c : cases) {
        ASSERT_EQ(browser.GetFile(c.target), 200) << c.target;
        EXPECT_EQ(browser.Page(), c.body) << c.target;
        EXPECT_EQ(browser.LastHeader("Content-Type"), c.type) << c.target;
    }
}

TEST(StaticFilesServer, GeneratedFilesNeedALiveSession) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    // Without a session a generated file answers the same whether it exists or not.
    EXPECT_EQ(browser.GetFile("/files/$gen1.htm"), 403);
    const std::string refusal = browser.Page();
    EXPECT_EQ(browser.GetFile("/files/$nothing.htm"), 403);
    EXPECT_EQ(browser.Page(), refusal);
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_EQ(browser.GetFile("/files/$GEN1.htm"), 200);
    EXPECT_EQ(browser.Page(), "generated");
    EXPECT_EQ(browser.GetFile("/files/$nothing.htm"), 404);
    browser.SetSessionCookie("sid=ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(browser.GetFile("/files/$gen1.htm"), 403);
}

void SetModified(const std::filesystem::path& file, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// Rewritten whole under the same name, as the server writes its generated files.
void ReplaceFile(const testsupport::TempFolder& folder, const std::string& name, const std::string& bytes) {
    const auto written = folder.Write(name + ".new", bytes);
    std::filesystem::rename(written, folder / name);
}

constexpr const char* kArrowDate = "Sun, 06 Nov 1994 08:49:37 GMT";
constexpr std::time_t kArrowTime = 784111777;

TEST(StaticFilesServer, FilesCarryValidatorsAndConditionalRequestsGet304) {
    DemoServer server;
    SetModified(server.Folder() / "Files/Pics/Arrow.GIF", kArrowTime);
    DemoBrowser browser(server.Port());
    ASSERT_EQ(browser.GetFile("/files/pics/arrow.gif"), 200);
    const std::string tag = browser.LastHeader("ETag");
    ASSERT_GT(tag.size(), 2u);
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(tag.back(), '"');
    EXPECT_EQ(browser.LastHeader("Last-Modified"), kArrowDate);
    EXPECT_EQ(browser.LastHeader("Cache-Control"), "max-age=600");

    struct Case {
        const char* what;
        httplib::Headers conditions;
        int status;
    };
    const std::vector<Case> cases = {
        {"same tag", {{"If-None-Match", tag}}, 304},
        {"weak tag in a list", {{"If-None-Match", "\"other\", W/" + tag}}, 304},
        {"any tag", {{"If-None-Match", "*"}}, 304},
        {"other tag", {{"If-None-Match", "\"other\""}}, 200},
        {"same date", {{"If-Modified-Since", kArrowDate}}, 304},
        {"later date", {{"If-Modified-Since", "Mon, 07 Nov 1994 08:49:37 GMT"}}, 304},
        {"earlier date", {{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:36 GMT"}}, 200},
        {"unreadable date", {{"If-Modified-Since", "yesterday"}}, 200},
        {"other tag, same date", {{"If-None-Match", "\"other\""}, {"If-Modified-Since", kArrowDate}}, 200},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(browser.GetFile("/files/pics/arrow.gif", c.conditions), c.status) << c.what;
        EXPECT_EQ(browser.Page(), c.status == 304 ? "" : "GIF89a-arrow") << c.what;
        EXPECT_EQ(browser.LastHeader("ETag"), tag) << c.what;
        EXPECT_EQ(browser.LastHeader("Cache-Control"), "max-age=600") << c.what;
    }

    // Changed in place, to the same size and the same second: the tag still tells.
    server.Folder().Write("Files/Pics/Arrow.GIF", "GIF89a-ARROW");
    SetModified(server.Folder() / "Files/Pics/Arrow.GIF", kArrowTime + 1);
    ASSERT_EQ(browser.GetFile("/files/pics/arrow.gif", {{"If-None-Match", tag}}), 200);
    EXPECT_EQ(browser.Page(), "GIF89a-ARROW");
    EXPECT_NE(browser.LastHeader("ETag"), tag);
}

// A file settled for a while is answered alike to every client from one answer kept for its
// version; a rewrite, whole or in place, is a new version and is served at once.
TEST(StaticFilesServer, ASettledFileIsServedAlikeToAllAndEachVersionAsItIs) {
    DemoServer server;
    const auto file = server.Folder() / "Files/help.htm";
    SetModified(file, kArrowTime);
    std::vector<std::unique_ptr<DemoBrowser>> browsers;
    for (int b = 0; b < 3; ++b)
        browsers.push_back(std::make_unique<DemoBrowser>(server.Port()));
    const auto expectEveryone = [&](const std::string& bytes) {
        for (int round = 0; round < 2; ++round)
            for (auto& browser : browsers) {
                ASSERT_EQ(browser->GetFile("/files/HELP.htm"), 200);
                EXPECT_EQ(browser->Page(), bytes);
                EXPECT_EQ(browser->LastHeader("Content-Type"), "text/html");
                EXPECT_EQ(browser->LastHeader("X-Frame-Options"), "SAMEORIGIN");
            }
    };
    expectEveryone("<html><body>help page</body></html>");
    ReplaceFile(server.Folder(), "Files/help.htm", "<html><body>new help</body></html>");
    SetModified(file, kArrowTime);
    expectEveryone("<html><body>new help</body></html>");
    // In place, the same size, an older date.
    server.Folder().Write("Files/help.htm", "<html><body>old help</body></html>");
    SetModified(file, kArrowTime - 60);
    expectEveryone("<html><body>old help</body></html>");
}

// The pages have no icon; browsers need not ask on every page to learn that again.
TEST(StaticFilesServer, TheMissingIconIsKeptByBrowsersToo) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.GetFile("/favicon.ico"), 204);
    EXPECT_EQ(browser.LastHeader("Cache-Control"), "max-age=600");
}

// Generated files are rewritten under the same name while a session lasts: a browser asks
// each time, and a rewrite is never answered 304, even one that keeps size and date.
TEST(StaticFilesServer, GeneratedFilesAreCheckedOnEveryUseAndNeverStale) {
    DemoServer server;
    DemoBrowser browser(server.Port()), stranger(server.Port());
    ASSERT_EQ(browser.Start(), 200);
    SetModified(server.Folder() / "Files/$gen1.htm", kArrowTime);
    ASSERT_EQ(browser.GetFile("/files/$gen1.htm"), 200);
    EXPECT_EQ(browser.LastHeader("Cache-Control"), "private, no-cache");
    const std::string tag = browser.LastHeader("ETag");
    const httplib::Headers conditions{{"If-None-Match", tag}, {"If-Modified-Since", kArrowDate}};
    EXPECT_EQ(browser.GetFile("/files/$gen1.htm", conditions), 304);
    EXPECT_EQ(browser.LastHeader("Cache-Control"), "private, no-cache");
    // Knowing the tag is no way in without the session.
    EXPECT_EQ(stranger.GetFile("/files/$gen1.htm", conditions), 403);

    ReplaceFile(server.Folder(), "Files/$gen1.htm", "GENERATED");
    SetModified(server.Folder() / "Files/$gen1.htm", kArrowTime);
    ASSERT_EQ(browser.GetFile("/files/$gen1.htm", conditions), 200);
    EXPECT_EQ(browser.Page(), "GENERATED");

    // A date that has not passed yet cannot tell this version from one written later in the
    // same second, so none is sent.
    SetModified(server.Folder() / "Files/$gen1.htm", std::time(nullptr) + 60);
    ASSERT_EQ(browser.GetFile("/files/$gen1.htm"), 200);
    EXPECT_EQ(browser.LastHeader("Last-Modified"), "");
    EXPECT_NE(browser.LastHeader("ETag"), "");
}

// How often the folder itself was listed since the watch began: the kernel reports each
// listing of a folder as an access of the folder.
int FolderListings(int watch) {
    alignas(inotify_event) char buffer[16 * 1024];
    int listings = 0;
    ssize_t got;
    while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            listings += event->len == 0 && (event->mask & IN_ACCESS) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return listings;
}

// The folder as full as a long day of browsing pictures leaves it, flooded with misses and
// names in the wrong case by several clients at once: every answer is right, a file added or
// removed on disk is seen by the next request, and no request lists the folder.
TEST(StaticFilesServer, AFloodOfMissesInAFullFolderNeverListsIt) {
    DemoServer server;
    const auto files = server.Folder() / "Files";
    char name[32];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(name, sizeof name, "Thumb%05d.bmp", i);
        const int fd = ::open((files / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(RawGet(server.Port(), "/files/first-miss.gif").status, 404);  // the folder indexed
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, files.c_str(), IN_ACCESS | IN_ONLYDIR), 0);

    std::atomic<int> wrong{0};
    std::vector<std::thread> flood;
    for (int t = 0; t < 4; ++t) {
        flood.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i) {
                const std::string missing = "/files/missing" + std::to_string(t) + "_" + std::to_string(i) + ".gif";
                wrong += RawGet(server.Port(), missing).status != 404;
                char thumb[40];
                std::snprintf(thumb, sizeof thumb, "/files/THUMB%05d.BMP", (t * 250 + i) * 17 % 20000);
                wrong += RawGet(server.Port(), thumb).status != 200;
            }
        });
    }
    for (int i = 0; i < 40; ++i) {
        const std::string added = "Added" + std::to_string(i) + ".Txt";
        server.Folder().Write("Files/" + added, "added " + std::to_string(i));
        const RawReply found = RawGet(server.Port(), "/files/ADDED" + std::to_string(i) + ".txt");
        EXPECT_EQ(found.status, 200) << added;
        EXPECT_EQ(found.body, "added " + std::to_string(i)) << added;
        std::filesystem::remove(files / added);
        EXPECT_EQ(RawGet(server.Port(), "/files/added" + std::to_string(i) + ".txt").status, 404) << added;
    }
    for (auto& thread : flood)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(FolderListings(watch), 0);
    // What a listing would have shown.
    for (std::filesystem::directory_iterator it(files), end; it != end; ++it) {
    }
    EXPECT_GT(FolderListings(watch), 0);
    ::close(watch);
}

} // namespace
} // namespace demo
