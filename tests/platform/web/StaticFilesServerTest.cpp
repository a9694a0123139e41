// /files/ over HTTP: case-insensitive hits are served with their content types; every way out
// of the folder is refused; generated files need a live session.

#include "DemoServer.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(browser.GetFile("/files/$gen1.htm"), 403);
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_EQ(browser.GetFile("/files/$GEN1.htm"), 200);
    EXPECT_EQ(browser.Page(), "generated");
    browser.SetSessionCookie("sid=ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(browser.GetFile("/files/$gen1.htm"), 403);
}

} // namespace
} // namespace demo
