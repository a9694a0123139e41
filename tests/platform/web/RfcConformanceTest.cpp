// HTTP/1.1 as RFC 9110 and 9112 ask, one row per rule, each sent byte for byte on a raw
// connection to the demo server, on the HTTP port and over TLS on the HTTPS port: HEAD of any
// address, Host, codings in HTTP/1.0, absolute-form targets, the older date forms, methods not
// served, higher minor versions, long and unclean targets, chunk lines, a chunk past the body
// bound, and header names that merely begin like a framing header.

#include "DemoServer.h"
#include "RawHttp.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace demo {
namespace {

using namespace std::chrono_literals;

const std::string kHelp = "<html><body>help page</body></html>";
const std::string kOld = "unchanged for an hour";

// What a row's request must bring.
enum class Then {
    Served,  // its answer, then the pipelined request after it answered on the same connection
    Closed,  // its answer with "Connection: close", then the end with nothing more
};

struct Row {
    const char* name;
    std::string request;
    int status;
    Then then;
    std::string body = "";   // the answer's body, when it matters
    std::string allow = "";  // the Allow header, when it matters
    bool head = false;       // a HEAD request: its answer has no body
};

std::string Get(const std::string& target, const std::string& extra = "", const std::string& version = "HTTP/1.1") {
    return RawRequestHead("GET", target, extra, version);
}

// `when` in a date form given by `format` (strftime's, in the C locale).
std::string DateText(std::time_t when, const char* format) {
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &utc));
}

std::string ChunkedPost(const std::string& body) {
    return RawRequestHead("POST", "/", "Transfer-Encoding: chunked\r\n") + body;
}

std::vector<Row> Rows() {
    const std::time_t now = std::time(nullptr);
    return {
        {"HeadOfTheRootLikeGet", RawRequestHead("HEAD", "/"), 200, Then::Served, "", "", true},
        {"HeadOfAFile", RawRequestHead("HEAD", "/files/help.htm"), 200, Then::Served, "", "", true},
        {"TwoHostLines", Get("/files/help.htm", "Host: 127.0.0.2\r\n"), 400, Then::Closed},
        {"HostWithSpaceSlashAndAt", "GET /files/help.htm HTTP/1.1\r\nHost: a b/c@d\r\n\r\n", 400, Then::Closed},
        {"HostWithUserInfo", "GET /files/help.htm HTTP/1.1\r\nHost: user@127.0.0.1\r\n\r\n", 400, Then::Closed},
        {"HostWithPortAndLiteral", "GET /files/help.htm HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", 200, Then::Served,
         kHelp},
        {"Http10WithChunked",
         "POST / HTTP/1.0\r\nConnection: keep-alive\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400,
         Then::Closed},
        {"AbsoluteFormTarget", Get("http://127.0.0.1/files/help.htm"), 200, Then::Served, kHelp},
        {"AbsoluteFormHttpsWithPortAndQuery", Get("HTTPS://localhost:8443/files/help.htm?x=1"), 200, Then::Served,
         kHelp},
        {"AbsoluteFormWithBadAuthority", Get("http://a b@c/files/help.htm"), 400, Then::Closed},
        {"IfModifiedSinceRfc850", Get("/files/old.txt", "If-Modified-Since: " + DateText(now, "%A, %d-%b-%y %H:%M:%S GMT") + "\r\n"),
         304, Then::Served},
        {"IfModifiedSinceAsctime", Get("/files/old.txt", "If-Modified-Since: " + DateText(now, "%a %b %e %H:%M:%S %Y") + "\r\n"),
         304, Then::Served},
        {"ModifiedSinceAnAsctimeDate", Get("/files/old.txt", "If-Modified-Since: Sun Nov  6 08:49:37 1994\r\n"),
         200, Then::Served, kOld},
        {"Options", RawRequestHead("OPTIONS", "*"), 405, Then::Served, "", "GET, HEAD, POST"},
        {"Put", RawRequestHead("PUT", "/files/help.htm", "Content-Length: 0\r\n"), 405, Then::Served, "",
         "GET, HEAD, POST"},
        {"PutWithABody", RawRequestHead("PUT", "/files/help.htm", "Content-Length: 5\r\n") + "hello", 405,
         Then::Closed, "", "GET, HEAD, POST"},
        {"Delete", RawRequestHead("DELETE", "/files/help.htm"), 405, Then::Served, "", "GET, HEAD, POST"},
        {"UnknownMethod", RawRequestHead("BREW", "/"), 501, Then::Served},
        {"MethodInLowerCase", RawRequestHead("get", "/files/help.htm"), 501, Then::Served},
        {"Http12ServedAs11", Get("/files/help.htm", "", "HTTP/1.2"), 200, Then::Served, kHelp},
        {"Http20", Get("/files/help.htm", "", "HTTP/2.0"), 505, Then::Closed},
        {"Http31", Get("/files/help.htm", "", "HTTP/3.1"), 505, Then::Closed},
        {"TargetOf70KB", Get("/files/" + std::string(70 * 1024, 'a')), 414, Then::Closed},
        {"SpaceBeforeChunkExtension", ChunkedPost("5 ;a=b\r\nhello\r\n0\r\n\r\n"), 200, Then::Served},
        {"TabsAroundChunkExtension", ChunkedPost("5\t ;a=b\r\nhello\r\n0 \t;z\r\n\r\n"), 200, Then::Served},
        {"SpaceAfterChunkSizeWithoutExtension", ChunkedPost("5 \r\nhello\r\n0\r\n\r\n"), 400, Then::Closed},
        {"TabInTarget", "GET /files/help\t.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, Then::Closed},
        {"ControlByteInTarget", "GET /files/help\x0b.htm HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400, Then::Closed},
        {"ChunkOf2To60", ChunkedPost("1000000000000000\r\nhello"), 413, Then::Closed},
        {"ChunkJustPastTheBodyBound", ChunkedPost("100001\r\nhello"), 413, Then::Closed},
        {"ChunksAddingUpPastTheBodyBound", ChunkedPost("5\r\nhello\r\nFFFFC\r\n"), 413, Then::Closed},
        {"ContentLengthXIsAnyHeader", Get("/files/help.htm", "Content-Length-X: 5\r\n"), 200, Then::Served, kHelp},
        {"TransferEncodingXIsAnyHeader", Get("/files/help.htm", "Transfer-Encoding-X: chunked\r\n"), 200,
         Then::Served, kHelp},
    };
}

class RfcConformance : public testing::TestWithParam<std::tuple<Row, bool>> {
protected:
    void SetUp() override {
        const auto old = server.Folder().Write("Files/old.txt", kOld);
        std::filesystem::last_write_time(old, std::filesystem::last_write_time(old) - std::chrono::hours(1));
        if (!Tls())
            return;
        ASSERT_TRUE(MakeCertificate(server.Folder(), "pass"));
        port = server.Server().StartHttps(0, {server.Folder() / "cert.pem", server.Folder() / "key.pem", {}, "pass"});
    }

    bool Tls() const { return std::get<1>(GetParam()); }

    DemoServer server;
    int port = server.Port();
};

TEST_P(RfcConformance, AnswersAsHttpAsks) {
    const Row& row = std::get<0>(GetParam());
    RawConnection connection(port);
    ASSERT_TRUE(connection.Connected());
    if (Tls()) {
        ASSERT_TRUE(connection.StartTls());
    }
    const std::string next = Get("/files/help.htm");
    ASSERT_TRUE(connection.Send(row.request + next));
    // Every answer comes at once: none waits for a time-out.
    const auto answer = connection.Read(row.head, 5s);
    ASSERT_TRUE(answer) << "no answer within 5 s";
    EXPECT_EQ(answer->status, row.status) << answer->head;
    if (!row.body.empty()) {
        EXPECT_EQ(answer->body, row.body);
    }
    if (!row.allow.empty()) {
        EXPECT_EQ(answer->Header("Allow"), row.allow) << answer->head;
    }
    if (row.then == Then::Closed) {
        EXPECT_EQ(answer->Header("Connection"), "close") << answer->head;
        std::string extra;
        EXPECT_TRUE(connection.EndsWithin(5s, &extra));
        EXPECT_EQ(extra, "") << "something was answered after the refusal";
        return;
    }
    // A HEAD answer sent no body: the next answer follows its head at once.
    const auto after = connection.Read(false, 5s);
    ASSERT_TRUE(after) << "the request after it was not answered";
    EXPECT_EQ(after->status, 200) << after->head;
    EXPECT_EQ(after->body, kHelp);
}

std::string RowName(const testing::TestParamInfo<std::tuple<Row, bool>>& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Https" : "Http");
}

INSTANTIATE_TEST_SUITE_P(Web, RfcConformance, testing::Combine(testing::ValuesIn(Rows()), testing::Bool()), RowName);

} // namespace
} // namespace demo
