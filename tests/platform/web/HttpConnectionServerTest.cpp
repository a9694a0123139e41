// The listener's own HTTP/1.1 against the demo application, byte for byte on raw connections
// (on the HTTP port and, over TLS, on the HTTPS port): pipelined requests answered in order,
// HEAD, the keep-alive rules of HTTP/1.0 and 1.1, the interim 100 Continue, chunked form posts,
// a large file and its 304, an answer that ends its connection reaching a slow reader whole,
// bodies past the limit and malformed framing refused with nothing after them read as a
// request; and on the HTTP port, a worker's answer for a client that has gone and the
// per-address connection limit under a crowd.

#include "DemoServer.h"
#include "RawHttp.h"

#include "web/ListenerLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace demo {
namespace {

using namespace std::chrono_literals;

const std::string kHelp = "<html><body>help page</body></html>";
const std::string kInner = "inner text";
const std::string kArrow = "GIF89a-arrow";
// A file unchanged for long: its answer is made once and sent alike to everyone.
const std::string kSettled = "body { color: teal; }";

std::string Get(const std::string& target, const std::string& extra = "") {
    return RawRequestHead("GET", target, extra);
}

// 3 MB whose every byte tells its place, so a slice sent twice, left out or out of order shows.
std::string LargeFileBytes() {
    std::string bytes(3 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i % 251) ^ (i >> 16));
    return bytes;
}

void SignIn(DemoBrowser& browser) {
    ASSERT_EQ(browser.Start(), 200);
    ASSERT_EQ(browser.Click("RegionLogin.bbSignIn", "",
                            {{"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "secret"}}),
              200);
}

// The head of a form post of `browser`'s session, with the lines that frame its body.
std::string PostHead(const DemoBrowser& browser, const std::string& framing) {
    return RawRequestHead("POST", "/",
                          "User-Agent: " + std::string(kChromeAgent) + "\r\nCookie: " + browser.SessionCookie() +
                              "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + framing);
}

// A url-encoded postback of `event` on the work page, the text box holding `text` (url-safe).
std::string FormBody(const DemoBrowser& browser, const std::string& event, const std::string& text = "") {
    return "_token=" + browser.Token() + "&_event=" + event + "&_arg=&RegionInputs.eText=" + text;
}

// `value` in hex digits, as a chunk's size line gives it.
std::string Hex(std::size_t value, bool upperCase = false) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    std::string text(digits, end);
    if (upperCase)
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return std::toupper(c); });
    return text;
}

std::string Length(std::size_t bytes) {
    return "Content-Length: " + std::to_string(bytes) + "\r\n";
}

// Whether every one of `count` connections opened at once from 127.0.0.1 is answered.
bool AllAnsweredAtOnce(int port, std::size_t count) {
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (std::size_t i = 0; i < count; ++i)
        connections.push_back(std::make_unique<RawConnection>(port));
    for (auto& connection : connections) {
        connection->Send(Get("/files/help.htm"));
        const auto answer = connection->Read(false, 3s);
        if (!answer || answer->body != kHelp)
            return false;
    }
    return true;
}

class HttpConnectionServer : public testing::Test {
protected:
    void SetUp() override {
        server.Folder().Write("Files/big.bin", large);
        const auto settled = server.Folder().Write("Files/settled.css", kSettled);
        std::filesystem::last_write_time(settled, std::filesystem::last_write_time(settled) - std::chrono::hours(1));
    }

    // The page the post answered with a redirect shows, as a browser loads it.
    std::string ResultAfter(const RawAnswer& post) {
        EXPECT_EQ(post.status, 303) << post.head << post.body;
        const std::string location = post.Header("Location");
        EXPECT_EQ(location.rfind("/?v=", 0), 0u) << post.head;
        EXPECT_EQ(browser.Load(location), 200);
        return ResultText(browser.Page());
    }

    const std::string large = LargeFileBytes();
    DemoServer server;
    DemoBrowser browser{server.Port()};
};

// The same on the HTTP port and, over TLS, on the HTTPS port.
class HttpConnectionServerBoth : public HttpConnectionServer, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        HttpConnectionServer::SetUp();
        if (!GetParam())
            return;
        ASSERT_TRUE(MakeCertificate(server.Folder(), "pass"));
        port = server.Server().StartHttps(0, {server.Folder() / "cert.pem", server.Folder() / "key.pem", {}, "pass"});
    }

    // A connection to the port under test; a `receiveBuffer` size makes a slow reader.
    std::unique_ptr<RawConnection> Open(int receiveBuffer = 0) {
        auto connection = std::make_unique<RawConnection>(port, "127.0.0.1", receiveBuffer);
        EXPECT_TRUE(connection->Connected());
        if (GetParam()) {
            EXPECT_TRUE(connection->StartTls());
        }
        return connection;
    }

    int port = server.Port();
};

TEST_P(HttpConnectionServerBoth, PipelinedGetsAreAnsweredInOrderOnOneConnection) {
    // Read whole, kept for everyone, streamed from disk, and small ones behind it.
    const std::vector<std::pair<std::string, std::string>> files = {{"/files/help.htm", kHelp},
                                                                    {"/files/settled.css", kSettled},
                                                                    {"/files/big.bin", large},
                                                                    {"/files/sub/inner.txt", kInner},
                                                                    {"/files/Pics/Arrow.GIF", kArrow}};
    const auto connection = Open();
    for (int round = 0; round < 2; ++round) {
        std::string requests;
        for (const auto& file : files)
            requests += Get(file.first);
        ASSERT_TRUE(connection->Send(requests));  // in one write
        for (const auto& [path, content] : files) {
            const auto answer = connection->Read();
            ASSERT_TRUE(answer) << "answer for " << path;
            EXPECT_EQ(answer->status, 200) << answer->head;
            EXPECT_TRUE(answer->body == content) << path << " differs";
            EXPECT_EQ(answer->Header("Connection"), "");
        }
    }
    EXPECT_EQ(connection->Pending(), "");
}

TEST_P(HttpConnectionServerBoth, AGetPipelinedAfterAPostWithABodyIsAnsweredAfterIt) {
    SignIn(browser);
    const std::string body = FormBody(browser, "RegionInputs.btnApply", "pipelined");
    const auto connection = Open();
    ASSERT_TRUE(connection->Send(PostHead(browser, Length(body.size())) + body + Get("/files/help.htm")));
    const auto post = connection->Read();
    ASSERT_TRUE(post);
    const auto file = connection->Read();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, kHelp);
    EXPECT_EQ(ResultAfter(*post).rfind("text=pipelined;", 0), 0u) << browser.Page().substr(0, 200);
}

// HEAD: the head a GET would get, with the length of the body that is left out; the next
// request on the connection is answered as if nothing had come between.
TEST_P(HttpConnectionServerBoth, HeadGetsTheBodysLengthAndNoBody) {
    const struct {
        const char* path;
        std::size_t length;
    } files[] = {{"/files/help.htm", kHelp.size()}, {"/files/settled.css", kSettled.size()},
                 {"/files/big.bin", large.size()}};
    const auto connection = Open();
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        ASSERT_TRUE(connection->Send(RawRequestHead("HEAD", file.path)));
        const auto head = connection->Read(true);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        EXPECT_EQ(head->Header("Content-Length"), std::to_string(file.length));
        ASSERT_TRUE(connection->Send(Get("/files/sub/inner.txt")));
        const auto next = connection->Read();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, 200) << next->head;
        EXPECT_EQ(next->body, kInner);
    }
}

TEST_P(HttpConnectionServerBoth, KeepAliveFollowsTheVersionAndTheConnectionLine) {
    const struct {
        const char* name;
        const char* version;
        const char* lines;
        const char* answersConnection;  // the answer's Connection line
        bool staysOpen;
    } cases[] = {
        {"HTTP/1.0 alone", "HTTP/1.0", "", "close", false},
        {"HTTP/1.0 asking to keep it", "HTTP/1.0", "Connection: keep-alive\r\n", "keep-alive", true},
        {"HTTP/1.0 asking among other tokens", "HTTP/1.0", "Connection: TE, Keep-Alive\r\n", "keep-alive", true},
        {"HTTP/1.1 alone", "HTTP/1.1", "", "", true},
        {"HTTP/1.1 asking to close", "HTTP/1.1", "Connection: close\r\n", "close", false},
        {"HTTP/1.1 asking to close among other tokens", "HTTP/1.1", "Connection: keep-alive, Close\r\n", "close",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto connection = Open();
        ASSERT_TRUE(connection->Send(RawRequestHead("GET", "/files/help.htm", c.lines, c.version)));
        const auto answer = connection->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, kHelp);
        EXPECT_EQ(answer->Header("Connection"), c.answersConnection);
        if (c.staysOpen) {
            // The kept answer of a settled file carries the same Connection line.
            ASSERT_TRUE(connection->Send(RawRequestHead("GET", "/files/settled.css", c.lines, c.version)));
            const auto second = connection->Read();
            ASSERT_TRUE(second);
            EXPECT_EQ(second->body, kSettled);
            EXPECT_EQ(second->Header("Connection"), c.answersConnection);
            EXPECT_FALSE(connection->EndedByNow());
        } else {
            std::string extra;
            EXPECT_TRUE(connection->EndsWithin(5s, &extra));
            EXPECT_FALSE(connection->EndedByReset());
            EXPECT_EQ(extra, "");
        }
    }
}

// The interim answer comes on the head alone; the final one once the body has been sent.
TEST_P(HttpConnectionServerBoth, ExpectContinueIsAnsweredBeforeTheBodyIsSent) {
    SignIn(browser);
    const std::string body = FormBody(browser, "RegionInputs.btnApply", "continued");
    const auto connection = Open();
    ASSERT_TRUE(connection->Send(PostHead(browser, Length(body.size()) + "Expect: 100-continue\r\n")));
    const auto interim = connection->Read();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->head, "HTTP/1.1 100 Continue\r\n\r\n");
    EXPECT_EQ(connection->Pending(), "");
    ASSERT_TRUE(connection->Send(body));
    const auto post = connection->Read();
    ASSERT_TRUE(post);
    EXPECT_EQ(ResultAfter(*post).rfind("text=continued;", 0), 0u);
}

// A form post framed by chunks, sent a piece at a time, reaches the page as one framed by its
// length does; the request pipelined behind its last chunk is answered after it.
TEST_P(HttpConnectionServerBoth, AChunkedFormPostReachesThePageLikeAPlainOne) {
    SignIn(browser);
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "plain");
        const std::string text = chunked ? "sent+in+chunks" : "sent+whole";
        const std::string body = FormBody(browser, "RegionInputs.btnApply", text);
        std::vector<std::string> pieces;
        if (chunked) {
            pieces.push_back(PostHead(browser, "Transfer-Encoding: chunked\r\n"));
            std::size_t at = 0;
            for (const std::size_t size : {1u, 7u, 13u}) {
                pieces.push_back(Hex(size) + (size == 7 ? ";piece=2;odd" : "") + "\r\n" +
                                 body.substr(at, size) + "\r\n");
                at += size;
            }
            pieces.push_back(Hex(body.size() - at, true) + "\r\n" + body.substr(at) + "\r\n");
            pieces.push_back("0\r\nX-Checksum: none\r\n\r\n" + Get("/files/help.htm"));
        } else {
            pieces.push_back(PostHead(browser, Length(body.size())) + body + Get("/files/help.htm"));
        }
        const auto connection = Open();
        for (const auto& piece : pieces)
            ASSERT_TRUE(connection->Send(piece));
        const auto post = connection->Read();
        ASSERT_TRUE(post);
        const auto file = connection->Read();
        ASSERT_TRUE(file);
        EXPECT_EQ(file->body, kHelp);
        std::string expected = "text=" + text + ";";
        std::replace(expected.begin(), expected.end(), '+', ' ');
        EXPECT_EQ(ResultAfter(*post).rfind(expected, 0), 0u) << ResultText(browser.Page());
    }
}

TEST_P(HttpConnectionServerBoth, ALargeFileComesBackWholeAndItsTagGets304WithoutABody) {
    const auto connection = Open();
    ASSERT_TRUE(connection->Send(Get("/files/big.bin")));
    const auto answer = connection->Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->Header("Content-Length"), std::to_string(large.size()));
    EXPECT_TRUE(answer->body == large) << "the file's bytes differ";
    const std::string tag = answer->Header("ETag");
    ASSERT_FALSE(tag.empty());

    ASSERT_TRUE(connection->Send(Get("/files/big.bin", "If-None-Match: " + tag + "\r\n") + Get("/files/help.htm")));
    const auto unchanged = connection->Read();
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(unchanged->status, 304) << unchanged->head;
    EXPECT_EQ(unchanged->Header("Content-Length"), "");
    const auto next = connection->Read();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200) << next->head;
    EXPECT_EQ(next->body, kHelp);
}

// An answer that ends its connection reaches a slow reader whole though the client sends more
// meanwhile (a request it pipelined, a stray line end): ended with those bytes unread, or ended
// before they come, the connection is reset, and the reset throws away whatever of the answer
// the client has not yet received.
TEST_P(HttpConnectionServerBoth, AClosingAnswerArrivesWholeThoughTheClientSendsMoreMeanwhile) {
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"HTTP/1.1 asking to close", Get("/files/big.bin", "Connection: close\r\n")},
        {"HTTP/1.0", RawRequestHead("GET", "/files/big.bin", "", "HTTP/1.0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto connection = Open(32 * 1024);
        ASSERT_TRUE(connection->Send(c.request));
        ASSERT_TRUE(connection->Receive());  // the answer has begun
        ASSERT_TRUE(connection->Send(Get("/files/help.htm")));
        const auto answer = connection->Read();
        ASSERT_TRUE(answer) << "the connection ended after " << connection->Pending().size() << " bytes";
        EXPECT_EQ(answer->Header("Connection"), "close");
        EXPECT_TRUE(answer->body == large) << "the file's bytes differ";
        std::string extra;
        EXPECT_TRUE(connection->EndsWithin(5s, &extra));
        EXPECT_FALSE(connection->EndedByReset());
        EXPECT_EQ(extra, "");
    }
}

std::string Chunks(std::size_t count, std::size_t size) {
    const std::string chunk = Hex(size) + "\r\n" + std::string(size, 'b') + "\r\n";
    std::string all;
    for (std::size_t i = 0; i < count; ++i)
        all += chunk;
    return all;
}

// A body past the limit is refused while it arrives (a length saying so at once, a chunked body
// once it passes), and the connection ends after the answer.
TEST_P(HttpConnectionServerBoth, ABodyPastTheLimitIsRefusedAsItArrives) {
    constexpr std::size_t kLimit = platform::web::kMaxBodyBytes;
    const struct {
        const char* name;
        std::string head;
        std::string body;  // sent after the head; never the whole of it
    } cases[] = {
        {"a length past the limit", RawRequestHead("POST", "/", Length(2 * kLimit)), ""},
        {"a length past the limit, expecting 100-continue",
         RawRequestHead("POST", "/", Length(kLimit + 1) + "Expect: 100-continue\r\n"), ""},
        {"a length past the limit, with some of its body", RawRequestHead("POST", "/", Length(2 * kLimit)),
         std::string(100000, 'b')},
        {"chunks past the limit", RawRequestHead("POST", "/", "Transfer-Encoding: chunked\r\n"),
         Chunks(kLimit / 65536 + 1, 65536)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto connection = Open();
        ASSERT_TRUE(connection->Send(c.head));
        connection->Send(c.body);  // the server may have stopped reading
        const auto answer = connection->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 413) << answer->head;
        EXPECT_EQ(answer->Header("Connection"), "close");
        std::string extra;
        EXPECT_TRUE(connection->EndsWithin(5s, &extra));
        EXPECT_FALSE(connection->EndedByReset());
        EXPECT_EQ(extra, "");
    }
}

// A refused request ends its connection: what came after it is never answered as a request.
TEST_P(HttpConnectionServerBoth, MalformedFramingIsRefusedAndNothingAfterItIsARequest) {
    const std::string chunkedPost = RawRequestHead("POST", "/", "Transfer-Encoding: chunked\r\n");
    const std::string next = Get("/files/help.htm");
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"a chunk size not hex", chunkedPost + "zz\r\n" + next, 400},
        {"a chunk size missing", chunkedPost + "\r\n" + next, 400},
        {"a space after the chunk size", chunkedPost + "5 \r\nhello\r\n0\r\n\r\n" + next, 400},
        {"a bare LF after the chunk size", chunkedPost + "5\nhello\r\n0\r\n\r\n" + next, 400},
        {"a chunk longer than its size", chunkedPost + "5\r\nhello!\r\n0\r\n\r\n" + next, 400},
        // Past the body's bound long before it is past 64 bits.
        {"a chunk size past 64 bits", chunkedPost + "10000000000000005\r\nhello\r\n0\r\n\r\n" + next, 413},
        {"a chunk size smuggling a request", chunkedPost + "0 \r\n\r\n" + next, 400},
        {"a folded head", "GET /files/help.htm HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n" + next, 400},
        {"two lengths", RawRequestHead("POST", "/", "Content-Length: 0\r\nContent-Length: 5\r\n") + next, 400},
        {"a length and chunks", RawRequestHead("POST", "/", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n") +
                                    "0\r\n\r\n" + next, 400},
        {"a length that is no number", RawRequestHead("POST", "/", "Content-Length: 5x\r\n") + "hello" + next, 400},
        {"an HTTP/2.0 head", "GET / HTTP/2.0\r\nHost: a\r\n\r\n" + next, 505},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto connection = Open();
        ASSERT_TRUE(connection->Send(c.bytes));
        const auto answer = connection->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->head;
        EXPECT_EQ(answer->Header("Connection"), "close");
        std::string extra;
        EXPECT_TRUE(connection->EndsWithin(5s, &extra));
        EXPECT_FALSE(connection->EndedByReset());
        EXPECT_EQ(extra, "");
    }
}

// A page event still running when its client goes: its answer finds no one, and the server
// goes on as before, the connection's place given back.
TEST_F(HttpConnectionServer, AWorkersAnswerForAClientThatHasGoneDoesNoHarm) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "the client reset" : "the client closed");
        DemoServer held;  // btnHold waits once per server
        DemoBrowser holder(held.Port());
        SignIn(holder);
        const std::string body = FormBody(holder, "btnHold");
        {
            RawConnection connection(held.Port());
            ASSERT_TRUE(connection.Send(PostHead(holder, Length(body.size())) + body));
            ASSERT_TRUE(WaitUntil([&] { return held.Controller().holding.load(); }));
            if (reset)
                connection.Reset();
        }
        held.Controller().Release();
        // Showing the page waits for the event, which has run to its end.
        ASSERT_EQ(holder.Load("/"), 200);
        EXPECT_EQ(ResultText(holder.Page()), "held");
        // Every place the address may hold is free again.
        EXPECT_TRUE(WaitUntil([&] { return AllAnsweredAtOnce(held.Port(), platform::web::kMaxConnectionsPerAddress); }));
    }
}

// A crowd from one address: the first 32 are held, the rest closed at once, and a client from
// another address is answered meanwhile.
TEST_F(HttpConnectionServer, ACrowdFromOneAddressIsHeldToItsLimitAndOthersAreServed) {
    constexpr std::size_t kCrowd = 40;
    constexpr std::size_t kHeld = platform::web::kMaxConnectionsPerAddress;
    std::vector<std::unique_ptr<RawConnection>> crowd;
    for (std::size_t i = 0; i < kCrowd; ++i) {
        crowd.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(crowd.back()->Connected());
    }
    auto ended = [&] {
        std::size_t count = 0;
        for (auto& connection : crowd)
            count += connection->EndedByNow() ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return ended() >= kCrowd - kHeld; }, 5s));
    EXPECT_EQ(ended(), kCrowd - kHeld);

    RawConnection other(server.Port(), "127.0.0.2");
    ASSERT_TRUE(other.Send(Get("/files/help.htm")));
    const auto otherAnswer = other.Read();
    ASSERT_TRUE(otherAnswer);
    EXPECT_EQ(otherAnswer->body, kHelp);

    std::size_t answered = 0;
    for (auto& connection : crowd) {
        if (connection->EndedByNow())
            continue;
        ASSERT_TRUE(connection->Send(Get("/files/sub/inner.txt")));
        const auto answer = connection->Read();
        answered += answer && answer->body == kInner ? 1 : 0;
    }
    EXPECT_EQ(answered, kHeld);
}

std::string Transport(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Https" : "Http";
}

INSTANTIATE_TEST_SUITE_P(Web, HttpConnectionServerBoth, testing::Bool(), Transport);

} // namespace
} // namespace demo
