// The running Halvik's web port under the attacks one internet client can make: slow heads,
// huge chunked bodies, endless header lines, large downloads, session floods, weak TLS and
// a blocked address posting anyway. Many clients are played from the loopback addresses
// 127.0.0.2 and up.
#include "AttackClient.h"
#include "HalvikProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

using namespace halviktest;
using namespace attack;
using namespace std::chrono_literals;

namespace {

using Steady = std::chrono::steady_clock;

const std::string kDenied = "Error: IP address not configured for access";
constexpr const char* kAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 "
    "Safari/537.36";
constexpr const char* kHelpPage = "<html><body>help</body></html>";
constexpr std::uint64_t kMemoryGrowthLimit = 64ull << 20;
constexpr std::uint64_t kGigabyte = 1ull << 30;

std::string Loopback(int n) {
    return "127.0.0." + std::to_string(n);
}

std::string BrowserRequest(const std::string& method, const std::string& path,
                           const std::string& extra = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + kAgent +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

void ExpectSecurityHeaders(const std::string& answer) {
    EXPECT_TRUE(HasHeader(answer, "X-Content-Type-Options: nosniff")) << answer.substr(0, 400);
    EXPECT_TRUE(HasHeader(answer, "X-Frame-Options: SAMEORIGIN")) << answer.substr(0, 400);
    EXPECT_TRUE(HasHeader(answer, "Referrer-Policy: same-origin")) << answer.substr(0, 400);
}

class WebPort : public ::testing::Test {
protected:
    void SetUp() override {
        RaiseOpenFileLimit();
        folder.Write("Files/help.htm", kHelpPage);
    }

    // Starts the server on free ports. Other programs (and the attacks' own clients) take ports
    // from the same range, so a port can be gone by the time the server binds it: then it
    // starts again on other ones.
    void Start(bool https = false) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = FreePort();
            sslPort = FreePort();
            folder.Write("Server.xml", ServerXml(port, sslPort, kDenied, logActive));
            process = std::make_unique<HalvikProcess>(folder);
            // Ours, not another program that holds the port.
            const bool up = WaitForListening(port, 20s) &&
                            BrowserGet(port, "/files/help.htm").body == kHelpPage &&
                            (!https || (WaitForListening(sslPort, 10s) &&
                                        HttpsGet("/files/help.htm") == 200));
            if (up)
                return;
            httpsClient.reset();
            process.reset();
        }
        FAIL() << "the server did not start on free ports";
    }

    // A certificate whose key is encrypted with the password main.ini names.
    void MakeCertificate() {
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -days 2 -subj /CN=localhost "
            "-passout pass:attack-secret -keyout '" + (folder / "key.pem").string() +
            "' -out '" + (folder / "cert.pem").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        folder.Write("main.ini", "[SSL]\r\nCertificatePassword=attack-secret\r\n");
    }

    void StartWithHttps() {
        MakeCertificate();
        Start(true);
    }

    // A new connection each time; the client's TLS context (its CA store) is made once, so
    // that only the server's part is timed.
    int HttpsGet(const std::string& path) {
        if (!httpsClient) {
            httpsClient = std::make_unique<httplib::SSLClient>("127.0.0.1", sslPort);
            httpsClient->enable_server_certificate_verification(false);
            httpsClient->set_keep_alive(false);
            httpsClient->set_read_timeout(10, 0);
        }
        const auto result = httpsClient->Get(path, {{"User-Agent", kAgent}});
        return result ? result->status : -1;
    }

    ProgramFolder folder;
    bool logActive = true;
    int port = 0;
    int sslPort = 0;
    std::unique_ptr<HalvikProcess> process;
    std::unique_ptr<httplib::SSLClient> httpsClient;
};

// ---- slow heads

class SlowHeads : public WebPort, public ::testing::WithParamInterface<bool> {};

TEST_P(SlowHeads, HeldByTheHundredTheyStopNobodyAndAreDroppedAfterTheHeadTimeOut) {
    const bool https = GetParam();
    if (https)
        ASSERT_NO_FATAL_FAILURE(StartWithHttps());
    else
        ASSERT_NO_FATAL_FAILURE(Start());
    const int target = https ? sslPort : port;
    // What the slow clients trickle: a plain request head, or the start of a TLS ClientHello.
    const std::string head = https ? std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)
                                   : std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    constexpr int kSlow = 500;
    constexpr int kPerAddress = 25;
    std::vector<std::unique_ptr<RawConnection>> slow;
    const auto started = Steady::now();
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(target, Loopback(2 + i / kPerAddress)));
        ASSERT_TRUE(slow.back()->Connected()) << i;
        slow.back()->Send(head.substr(0, 1));
    }
    for (std::size_t sent = 1; sent < 4; ++sent) {
        const auto before = Steady::now();
        const int status = https ? HttpsGet("/") : BrowserGet(port, "/").status;
        const auto took = Steady::now() - before;
        EXPECT_EQ(status, 200);
        EXPECT_LT(took, 1s) << std::chrono::duration<double>(took).count() << " s";
        for (auto& connection : slow)
            connection->Send(head.substr(sent, 1));
        std::this_thread::sleep_for(2s);
    }
    // They were held all along, not refused ...
    const int held = static_cast<int>(std::count_if(slow.begin(), slow.end(), [](auto& c) {
        return !c->PeerClosed(0ms);
    }));
    EXPECT_EQ(held, kSlow);
    // ... until the head time-out (10 s) ended them all.
    const auto deadline = started + 13s;
    int dropped = 0;
    for (auto& connection : slow) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        dropped += connection->PeerClosed(std::max(left, 0ms)) ? 1 : 0;
    }
    EXPECT_EQ(dropped, kSlow);
}

INSTANTIATE_TEST_SUITE_P(WebPort, SlowHeads, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

TEST_F(WebPort, OneAddressHoldsAtMost32Connections) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < 33; ++i) {
        connections.push_back(std::make_unique<RawConnection>(port, Loopback(77)));
        connections.back()->Send("G");
    }
    // The I/O threads accept in their own order, so any one of them may be the one too many.
    std::this_thread::sleep_for(2s);
    const auto closed = std::count_if(connections.begin(), connections.end(),
                                      [](auto& c) { return c->PeerClosed(0ms); });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(BrowserGet(port, "/").status, 200);  // another address is served
}

// ---- bodies and heads too large

TEST_F(WebPort, BodiesAreCutAtTheLimitWhileTheyArrive) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(BrowserGet(port, "/").status, 200);
    const auto before = ResidentBytes(process->Pid());
    PeakMemory peak(process->Pid());
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";  // 64 KB
    const struct {
        const char* name;
        std::string extra;
    } cases[] = {
        {"chunked without a content type", "Transfer-Encoding: chunked\r\n"},
        {"chunked form", "Content-Type: application/x-www-form-urlencoded\r\n"
                         "Transfer-Encoding: chunked\r\n"},
        {"chunked multipart", "Content-Type: multipart/form-data; boundary=xyz\r\n"
                              "Transfer-Encoding: chunked\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port);
        std::uint64_t sent = 0;
        const auto answer =
            connection.SendWhileReading(BrowserRequest("POST", "/", c.extra), chunk, kGigabyte, &sent);
        // Past the limit the body is answered, as any answer, and the connection ends.
        EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
        ExpectSecurityHeaders(answer);
        EXPECT_TRUE(HasHeader(answer, "Connection: close"));
        EXPECT_TRUE(connection.PeerClosed(1s));
        EXPECT_LT(sent, 64ull << 20);
    }
    // A declared length beyond the limit is refused before the body.
    RawConnection declared(port);
    declared.Send(BrowserRequest("POST", "/",
                                 "Content-Type: application/x-www-form-urlencoded\r\n"
                                 "Content-Length: 1073741824\r\n"));
    EXPECT_EQ(StatusOf(declared.ReadAll(5s)), 413);
    EXPECT_LT(peak.Peak() - before, kMemoryGrowthLimit);
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
}

TEST_F(WebPort, ABodyTrickledAByteASecondEndsWith408) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string body = "RegionLogin.IWRegion1.eUsername=" + std::string(200, 'a');
    RawConnection connection(port, Loopback(3));
    const auto began = Steady::now();
    const auto answer = connection.Trickle(
        BrowserRequest("POST", "/", "Content-Type: application/x-www-form-urlencoded\r\n"
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n"),
        body, 1s, 40s);
    const auto took = Steady::now() - began;
    EXPECT_EQ(StatusOf(answer), 408) << answer.substr(0, 200);
    ExpectSecurityHeaders(answer);
    EXPECT_TRUE(connection.PeerClosed(5s));
    EXPECT_LT(took, 31s);
    // The server serves others all along.
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
}

TEST_F(WebPort, AnHttpsBodyPastTheLimitIsAnsweredToo) {
    ASSERT_NO_FATAL_FAILURE(StartWithHttps());
    // openssl sends a chunked body of 64 KB chunks (64 MB at most) for as long as the server
    // reads, and keeps what comes back.
    const auto answerFile = folder / "answer.txt";
    folder.Write("send.sh",
                 "printf 'POST / HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\nUser-Agent: " + std::string(kAgent) +
                     "\\r\\nTransfer-Encoding: chunked\\r\\n\\r\\n'\n"
                     "chunk=$(head -c 65536 /dev/zero | tr '\\0' a)\n"
                     "for n in $(seq 1000); do printf '10000\\r\\n%s\\r\\n' \"$chunk\" || break; done\n");
    const std::string command = "bash '" + (folder / "send.sh").string() +
                                "' 2>/dev/null | timeout 20 openssl s_client -quiet -connect 127.0.0.1:" +
                                std::to_string(sslPort) + " > '" + answerFile.string() + "' 2>/dev/null";
    std::system(command.c_str());
    std::ifstream in(answerFile, std::ios::binary);
    const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
    ExpectSecurityHeaders(answer);
}

TEST_F(WebPort, HeadsWithTooManyLinesAreRefused) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto request = [](int lines) {
        std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + std::string(kAgent) +
                           "\r\nConnection: close\r\n";
        for (int i = 0; i < lines; ++i)
            head += "X-Filler: " + std::to_string(i) + "\r\n";
        return head + "\r\n";
    };
    const struct {
        int lines;
        int status;  // 0: refused by the library, as it likes
    } cases[] = {{90, 200}, {101, 431}, {2000, 0}, {100000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        RawConnection connection(port);
        const auto answer = connection.SendWhileReading(request(c.lines), "", 0, nullptr);
        if (c.status != 0) {
            EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 100);
            ExpectSecurityHeaders(answer);
        } else {
            EXPECT_TRUE(StatusOf(answer) == 431 || StatusOf(answer) == 0) << answer.substr(0, 100);
        }
    }

    // Many of them at once leave the memory as it was.
    const auto before = ResidentBytes(process->Pid());
    PeakMemory peak(process->Pid());
    std::vector<std::thread> clients;
    const std::string huge = request(100000);
    for (int i = 0; i < 32; ++i) {
        clients.emplace_back([&, i] {
            RawConnection connection(port, Loopback(2 + i % 4));
            connection.SendWhileReading(huge, "", 0, nullptr);
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_LT(peak.Peak() - before, kMemoryGrowthLimit);
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
}

// A head past the limit, in one line or in a long cookie, gets one answer that says so and
// ends the connection; a cookie just within it is served; HTTP/1.1 must name its host.
// "a=1; b=1; ..." with `count` pairs, as a site that sets many cookies has them sent.
std::string CookiePairs(int count) {
    std::string pairs;
    for (int i = 0; i < count; ++i)
        pairs += (i > 0 ? "; " : "") + std::string(1, static_cast<char>('a' + i % 26)) + "=1";
    return pairs;
}

TEST_F(WebPort, EachHeadGetsOneWellFormedAnswer) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* name;
        std::string head;
        int status;
    } cases[] = {
        {"a 60 KB cookie", BrowserRequest("GET", "/files/help.htm", "Cookie: sid=" + std::string(60000, 'c') + "\r\n"), 200},
        {"a 70 KB cookie", BrowserRequest("GET", "/files/help.htm", "Cookie: sid=" + std::string(70000, 'c') + "\r\n"), 431},
        {"an 81,000-byte line", BrowserRequest("GET", "/files/help.htm", "X-Long: " + std::string(81000, 'x') + "\r\n"), 431},
        {"HTTP/1.1 without Host", "GET /files/help.htm HTTP/1.1\r\nUser-Agent: " + std::string(kAgent) + "\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET /files/help.htm HTTP/1.0\r\nUser-Agent: " + std::string(kAgent) + "\r\n\r\n", 200},
        {"a 300 KB cookie", BrowserRequest("GET", "/files/help.htm", "Cookie: sid=" + std::string(300000, 'c') + "\r\n"), 431},
        {"a cookie of 12,000 pairs", BrowserRequest("GET", "/files/help.htm", "Cookie: " + CookiePairs(12000) + "\r\n"), 200},
        {"a cookie of 60,000 pairs", BrowserRequest("GET", "/files/help.htm", "Cookie: " + CookiePairs(60000) + "\r\n"), 431},
        {"a head that never ends", "GET /files/help.htm HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(1 << 20, 'x'), 431},
        {"a folded line", BrowserRequest("GET", "/files/help.htm", "X-Note: one\r\n two\r\n"), 400},
        {"a line without a colon", BrowserRequest("GET", "/files/help.htm", "X-Note\r\n"), 400},
        {"a request line of two parts", "GET /files/help.htm\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"HTTP/2.0", "GET /files/help.htm HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 505},
        {"empty lines before the request", "\r\n\r\n" + BrowserRequest("GET", "/files/help.htm"), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port);
        ASSERT_TRUE(connection.Send(c.head));
        const auto answer = connection.ReadAll(10s);
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
        std::size_t statusLines = 0;
        for (auto at = answer.find("HTTP/1."); at != std::string::npos; at = answer.find("HTTP/1.", at + 1))
            ++statusLines;
        EXPECT_EQ(statusLines, 1u) << answer.substr(0, 600);
        ExpectSecurityHeaders(answer);
        if (c.status != 200)
            EXPECT_TRUE(HasHeader(answer, "Connection: close")) << answer.substr(0, 300);
        else
            EXPECT_NE(answer.find(kHelpPage), std::string::npos) << answer.substr(0, 300);
    }
}

// A body whose end two readers could place differently (a proxy in front of us and we) lets
// a client slip a second request past the first reader: refused, and the connection ends with
// whatever followed unread.
TEST_F(WebPort, RequestsWhoseBodyEndIsAmbiguousAreRefusedAndEndTheConnection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string smuggled = BrowserRequest("GET", "/files/help.htm");
    const struct {
        const char* name;
        std::string framing;
        std::string body;
        int status;
    } cases[] = {
        {"length and chunked", "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\n", 400},
        {"chunked and length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "0\r\n\r\n", 400},
        {"two lengths", "Content-Length: 4\r\nContent-Length: 40\r\n", "abcd", 400},
        {"two codings", "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", "0\r\n\r\n", 400},
        {"space before the colon", "Content-Length : 4\r\n", "abcd", 400},
        // A line folded onto the previous one: a reader that unfolds would see a length or coding.
        {"folded length", "Content-Length: 4\r\n 0\r\n", "abcd", 400},
        {"folded coding", "Transfer-Encoding: chun\r\n ked\r\n", "0\r\n\r\n", 400},
        {"unknown coding", "Transfer-Encoding: identity\r\n", "abcd", 501},
        {"chunked not last", "Transfer-Encoding: chunked, identity\r\n", "0\r\n\r\n", 501},
        // Letters outside ASCII that fold to ASCII ones (long s, Kelvin sign): a proxy sees no
        // coding there, so neither may we.
        {"a coding name with a long s", "Tran\xC5\xBF" "fer-Encoding: chunked\r\n", "0\r\n\r\n", 400},
        {"chunked with a Kelvin sign", "Transfer-Encoding: chun\xE2\x84\xAA" "ed\r\n", "0\r\n\r\n", 501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port);
        connection.Send("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " + std::string(kAgent) +
                        "\r\nContent-Type: application/x-www-form-urlencoded\r\n" + c.framing +
                        "\r\n" + c.body + smuggled);
        const auto answer = connection.ReadAll(5s);
        EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
        EXPECT_TRUE(HasHeader(answer, "Connection: close")) << answer.substr(0, 300);
        EXPECT_EQ(answer.find(kHelpPage), std::string::npos) << answer;
        ExpectSecurityHeaders(answer);
    }
    // Plain framings are served as before, one request after the other.
    const std::string chunked = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: " +
                                std::string(kAgent) + "\r\nTransfer-Encoding: Chunked\r\n\r\n0\r\n\r\n";
    RawConnection plain(port);
    plain.Send(chunked + smuggled);
    const auto answer = plain.ReadAll(5s);
    EXPECT_EQ(StatusOf(answer), 200) << answer.substr(0, 300);
    EXPECT_NE(answer.find(kHelpPage), std::string::npos) << answer.substr(0, 300);
}

TEST_F(WebPort, ParallelDownloadsStreamFromDisk) {
    {
        std::ofstream big(folder / "Files/big.bin", std::ios::binary);
    }
    std::filesystem::resize_file(folder / "Files/big.bin", kGigabyte);  // sparse
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(BrowserGet(port, "/files/help.htm").status, 200);
    const auto before = ResidentBytes(process->Pid());
    PeakMemory peak(process->Pid());
    std::vector<std::uint64_t> received(4);
    std::vector<std::string> heads(4);
    std::vector<std::thread> clients;
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&, i] {
            RawConnection connection(port);
            connection.Send(BrowserRequest("GET", "/files/big.bin"));
            received[i] = connection.Drain(heads[i], 20s);
        });
    }
    for (auto& client : clients)
        client.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StatusOf(heads[i]), 200) << heads[i];
        EXPECT_EQ(received[i], kGigabyte);
    }
    EXPECT_LT(peak.Peak() - before, kMemoryGrowthLimit);
}

// ---- access list and sessions

TEST_F(WebPort, ABlockedAddressIsRefusedBeforeItsBody) {
    folder.Write("IPMan.xml", AccessListXml({{"127.0.0.9", "Block"}}));
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        const char* name;
        std::string head;
    } cases[] = {
        {"declared body", BrowserRequest("POST", "/", "Content-Type: application/x-www-form-urlencoded\r\n"
                                                      "Content-Length: 1073741824\r\n")},
        {"chunked body", BrowserRequest("POST", "/", "Transfer-Encoding: chunked\r\n")},
        {"file", BrowserRequest("GET", "/files/help.htm")},
        {"body on GET /", BrowserRequest("GET", "/", "Content-Length: 1000000\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port, Loopback(9));
        ASSERT_TRUE(connection.Send(c.head));  // and not one byte of a body
        const auto answer = connection.ReadAll(5s);
        EXPECT_EQ(StatusOf(answer), 403) << answer.substr(0, 200);
        EXPECT_NE(answer.find(kDenied), std::string::npos);
    }
    // Its GET / still reaches the start page's handler, which shows the refusal.
    RawConnection start(port, Loopback(9));
    start.Send(BrowserRequest("GET", "/"));
    const auto answer = start.ReadAll(5s);
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_NE(answer.find(kDenied), std::string::npos);
    // Others are served.
    const auto served = BrowserGet(port, "/");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body.find(kDenied), std::string::npos);
}

TEST_F(WebPort, ASessionFloodLeavesRoomForANewVisitor) {
    logActive = false;  // no log row per session
    ASSERT_NO_FATAL_FAILURE(Start());
    // 1,000 sessions from 40 addresses, then 100 more from one address.
    constexpr int kThreads = 8;
    std::atomic<int> started{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t) {
        clients.emplace_back([&, t] {
            for (int i = t; i < 1100 && !failed; i += kThreads) {
                RawConnection connection(port, Loopback(i < 1000 ? 2 + i / 25 : 100));
                connection.Send(BrowserRequest("GET", "/"));
                if (StatusOf(connection.ReadAll(10s)) == 200)
                    ++started;
                else
                    failed = true;  // no point in waiting for the rest
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(started, 1100);
    RawConnection visitor(port, Loopback(1));
    visitor.Send(BrowserRequest("GET", "/"));
    const auto answer = visitor.ReadAll(10s);
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_TRUE(HasHeader(answer.substr(0, answer.find("sid=") + 4) + "\r\n\r\n", "Set-Cookie: sid="))
        << answer.substr(0, 400);
    EXPECT_NE(answer.find("value=\"Sign In\""), std::string::npos);
}

// ---- TLS and headers

TEST_F(WebPort, TlsOffersOnlyForwardSecretAeadSuites) {
    ASSERT_NO_FATAL_FAILURE(StartWithHttps());
    const struct {
        const char* options;
        bool accepted;
    } cases[] = {
        {"-tls1_3", true},
        {"-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256", true},
        {"-tls1_2 -cipher ECDHE-RSA-CHACHA20-POLY1305", true},
        {"-tls1_2 -cipher AES128-GCM-SHA256", false},     // static RSA
        {"-tls1_2 -cipher AES256-GCM-SHA384", false},     // static RSA
        {"-tls1_2 -cipher AES128-SHA256", false},         // static RSA, CBC
        {"-tls1_2 -cipher ECDHE-RSA-AES128-SHA256", false},  // CBC
        {"-tls1_1 -cipher DEFAULT@SECLEVEL=0", false},
    };
    for (const auto& c : cases) {
        const std::string command = "openssl s_client -connect 127.0.0.1:" + std::to_string(sslPort) +
                                    " " + c.options + " </dev/null >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()) == 0, c.accepted) << c.options;
    }
}

TEST_F(WebPort, EveryAnswerCarriesTheSecurityHeaders) {
    folder.Write("IPMan.xml", AccessListXml({{"127.0.0.9", "Block"}}));
    ASSERT_NO_FATAL_FAILURE(StartWithHttps());
    const struct {
        const char* name;
        std::string from;
        std::string request;
        int status;
    } cases[] = {
        {"page", Loopback(1), BrowserRequest("GET", "/"), 200},
        {"file", Loopback(1), BrowserRequest("GET", "/files/help.htm"), 200},
        {"missing", Loopback(1), BrowserRequest("GET", "/files/none.htm"), 404},
        {"expired", Loopback(1), BrowserRequest("POST", "/", "Content-Length: 0\r\n"), 200},
        {"too large", Loopback(1), BrowserRequest("POST", "/", "Content-Length: 99999999\r\n"), 413},
        {"refused", Loopback(9), BrowserRequest("GET", "/files/help.htm"), 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port, c.from);
        connection.Send(c.request);
        const auto answer = connection.ReadAll(5s);
        EXPECT_EQ(StatusOf(answer), c.status);
        ExpectSecurityHeaders(answer);
    }
    httplib::SSLClient client("127.0.0.1", sslPort);
    client.enable_server_certificate_verification(false);
    const auto result = client.Get("/", {{"User-Agent", kAgent}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_header_value("X-Frame-Options"), "SAMEORIGIN");
    EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(result->get_header_value("Referrer-Policy"), "same-origin");
}

} // namespace
