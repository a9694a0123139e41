// The running Halvik program on free ports: listening, refusing addresses the access list
// refuses, one running copy, and an orderly end on SIGTERM.
#include "HalvikProcess.h"

#include "support/HeldPort.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>

using namespace halviktest;
using namespace std::chrono_literals;

namespace {

// The access-denied text SetUp writes into Server.xml. The refusal tests look for it in page
// bodies, so it must stay the same string that ServerXml is given.
const std::string kDenied = "Error: IP address not configured for access";

// An exact whole-row match, not a prefix test. Callers use it both on LogRows ("Message|MType")
// and on LogMessages rows.
bool Contains(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Each test gets its own program folder and two ports that were free at SetUp. The process starts
// only in Start, so a test can first write IPMan.xml, main.ini or certificate files.
class HalvikServer : public ::testing::Test {
protected:
    void SetUp() override {
        port = FreePort();
        sslPort = FreePort();
        // Written once per test, so a test that calls Start more than once keeps the same ports
        // throughout.
        folder.Write("Server.xml", ServerXml(port, sslPort, kDenied));
    }

    // Assigning to the unique_ptr destroys any earlier HalvikProcess first. A failed ASSERT_TRUE
    // here returns only from Start, not from the test, so the calling test goes on running.
    void Start() {
        process = std::make_unique<HalvikProcess>(folder);
        // Nothing is asked of the server before its web port accepts connections. On failure the
        // child's output is printed.
        ASSERT_TRUE(WaitForListening(port, 20s)) << process->Output();
    }

    ProgramFolder folder;
    int port = 0;
    int sslPort = 0;
    // A pointer so no process exists before Start, and so the signal test can start a fresh copy
    // on each round of its loop.
    std::unique_ptr<HalvikProcess> process;
};

TEST_F(HalvikServer, ServesTheStartPageAndLogsTheSession) {
    Start();
    const auto answer = BrowserGet(port, "/");
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("value=\"Sign In\""), std::string::npos);
    // The start row must come first, before any session row.
    EXPECT_EQ(LogRows(folder).front(), "Server started|Server");
    // Polled, because the session's connect row may reach Applog.xml after the answer has arrived.
    EXPECT_TRUE(Eventually([&] { return Contains(LogRows(folder), "Connecting: 127.0.0.1|User"); }));
}

struct RefusalCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> rows;
    bool unreadable = false;  // the list is damaged, which the log says once
};

// gtest prints parameters through PrintTo, so failures show the case name.
void PrintTo(const RefusalCase& value, std::ostream* out) {
    *out << value.name;
}

// The parameterized suite keeps the HalvikServer fixture's folder, ports and Start.
class HalvikRefusal : public HalvikServer, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HalvikRefusal, RefusedAddressGetsTheAccessDeniedText) {
    // Written before Start, so the access list is in the folder when the program starts.
    folder.Write("IPMan.xml", AccessListXml(GetParam().rows));
    Start();

    // A refused client still gets a 200 answer to "/", but its body carries the denied text in
    // place of the sign-in form.
    const auto start = BrowserGet(port, "/");
    EXPECT_EQ(start.status, 200);
    EXPECT_NE(start.body.find(kDenied), std::string::npos) << start.body;
    EXPECT_EQ(start.body.find("value=\"Sign In\""), std::string::npos);

    // Any other request is refused without a session or a log row.
    const auto other = BrowserGet(port, "/files/anything.htm");
    // Any other path gets a 403, with the same text in the body.
    EXPECT_EQ(other.status, 403);
    EXPECT_NE(other.body.find(kDenied), std::string::npos);

    // The whole log is compared only after the session has ended. ASSERT skips that comparison if
    // the Disconnected row never comes.
    ASSERT_TRUE(Eventually([&] { return Contains(LogRows(folder), "Disconnected: 127.0.0.1|User"); }));
    std::vector<std::string> expected{"Server started|Server", "Connecting: 127.0.0.1|User",
                                      "Access denied for 127.0.0.1|Banned",
                                      "Disconnected: 127.0.0.1|User"};
    // These servers start without a display and without a certificate, which their log says;
    // those rows are not the refusal's.
    auto rows = LogRows(folder);
    // rfind(prefix, 0) == 0 is a prefix test, so these rows are dropped whatever text follows the
    // phrase.
    std::erase_if(rows, [](const std::string& row) {
        return row.rfind("Halvik runs without its window", 0) == 0 || row.rfind("HTTPS is off", 0) == 0;
    });
    // The damaged list is reported by the connection's thread while the session's thread logs
    // its start: once, in either order.
    const auto unreadable = std::erase(rows, std::string("Access list unreadable|Server"));
    // Exactly one such row in the Damaged case, and none in the others.
    EXPECT_EQ(unreadable, GetParam().unreadable ? 1u : 0u);
    EXPECT_EQ(rows, expected);
}

INSTANTIATE_TEST_SUITE_P(
    AccessList, HalvikRefusal,
    ::testing::Values(RefusalCase{"Blocked", {{"127.0.0.1", "Block"}}},
                      RefusalCase{"BlockedByWildcard", {{"127.0.0.0", "Block"}}},
                      RefusalCase{"OnlyAnotherAllowed", {{"10.1.2.3", "Allow"}}},
                      RefusalCase{"Damaged", {{"\"/><broken", "Allow"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HalvikServer, AllowedAddressIsServed) {
    folder.Write("IPMan.xml", AccessListXml({{"127.0.0.1", "Allow"}}));
    Start();
    const auto answer = BrowserGet(port, "/");
    EXPECT_NE(answer.body.find("value=\"Sign In\""), std::string::npos);
    EXPECT_EQ(BrowserGet(port, "/files/missing.htm").status, 404);
}

TEST_F(HalvikServer, SecondStartEndsAtOnceAndTheFirstRunsOn) {
    Start();
    // The same folder, so this copy shares the first one's runtime folder and its single-start
    // lock.
    HalvikProcess second(folder);
    const auto status = second.WaitExit(15s);
    // ASSERT ends the test if the second copy still runs after 15 s; its destructor then kills it.
    ASSERT_TRUE(status.has_value()) << "the second copy kept running";
    EXPECT_EQ(*status, 0);
    // One line, and no word of a missing window: the running copy has one. (Both copies write
    // to the one output file of the folder: the first one's lines come before.)
    // It names the running copy's program folder and process, which may be another folder's.
    const std::string handedOver = "Halvik already runs from " + folder.Path().string() +
                                   "/ (process " + std::to_string(process->Pid()) +
                                   "): this start handed over to the running copy, which brings "
                                   "its window forward.\n";
    auto output = second.Output();
    // The running copy may answer the hand-over with Qt's own notice of a platform that cannot
    // raise a window, at any moment around the second copy's line.
    const std::string raiseNotice = "This plugin does not support raise()\n";
    // Each search starts again from the beginning, because erasing shifts the text; the loop ends
    // when no notice is left.
    for (auto at = output.find(raiseNotice); at != std::string::npos; at = output.find(raiseNotice))
        output.erase(at, raiseNotice.size());
    // Guards the substr below. If the output were shorter, the offset would wrap to a huge value
    // and substr would throw.
    ASSERT_GE(output.size(), handedOver.size()) << output;
    // The hand-over line must be the last thing in the output.
    EXPECT_EQ(output.substr(output.size() - handedOver.size()), handedOver) << output;
    const std::string windowless = "Halvik runs without its window";
    // find equals rfind only when the text appears at most once (both give npos when it is
    // absent), so the two copies together wrote it no more than once.
    EXPECT_EQ(output.find(windowless), output.rfind(windowless)) << output;
    EXPECT_TRUE(process->Running());
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
    const auto rows = LogMessages(folder);
    // The second start must not have logged a start of its own.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Server started"), 1);
}

TEST_F(HalvikServer, AMainIniThatIsNoTextIsKeptBesideTheNewOneWithALine) {
    // Step 7919 is 239 modulo 256, which is odd, so the 3000 bytes run through every byte value,
    // zero included. For example i = 0 gives 13 and i = 1 gives 252.
    std::string noise(3000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 256);
    folder.Write("main.ini", noise);
    Start();
    // The unreadable file is kept byte for byte under the new name.
    EXPECT_EQ(folder.Read("main.ini.corrupt"), noise);
    // The new main.ini starts with the [AudioFolders] section and CRLF line ends.
    EXPECT_EQ(folder.Read("main.ini").rfind("[AudioFolders]\r\n", 0), 0u);
    // The message names both files by full path inside the program folder.
    const std::string line = (folder / "main.ini").string() +
                             " held bytes that are no text and could not be read as settings; it "
                             "is kept as " + (folder / "main.ini.corrupt").string() +
                             " beside a new main.ini with the settings of a first start. To have "
                             "the old settings back, end the programs, mend main.ini.corrupt and "
                             "rename it main.ini.";
    // On the output the line carries a "Halvik: " prefix; in the log it appears without one.
    EXPECT_NE(process->Output().find("Halvik: " + line), std::string::npos) << process->Output();
    // The log says it too.
    EXPECT_TRUE(Eventually([&] { return Contains(LogMessages(folder), line); }))
        << folder.Read("Applog.xml");
}

// No certificate files are written, so HTTPS stays off. The message names this test's folder.
TEST_F(HalvikServer, HttpsWithoutCertificateNamesTheThreeFiles) {
    Start();
    const std::string problem =
        "HTTPS is off: the program folder " + folder.Path().string() + " holds no certificate: "
        "HTTPS needs cert.pem (the certificate), key.pem (its key) and root.pem (the certificate "
        "that signed it) there; scripts/run makes a set";
    // The web port listens before the HTTPS port is tried, so the line may follow a moment later.
    EXPECT_TRUE(Eventually(
        [&] { return process->Output().find("Halvik: " + problem + ".\n") != std::string::npos; }))
        << process->Output();
    // No TLS library error text may reach the output.
    EXPECT_EQ(process->Output().find("error:"), std::string::npos) << process->Output();
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
}

TEST_F(HalvikServer, TerminationSignalsShutDownLikeClosingTheWindow) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Only this round's rows are checked. remove returns false, without throwing, when the
        // file is absent, as it is on the first round.
        std::filesystem::remove(folder / "Applog.xml");
        Start();
        // Opens a session, so the shutdown has a session to close.
        BrowserGet(port, "/");
        process->Signal(signal);
        const auto status = process->WaitExit(20s);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << process->Output();
        const auto rows = LogMessages(folder);
        ASSERT_FALSE(rows.empty());
        // The open session is closed before the shutdown is logged.
        EXPECT_EQ(rows.back(), "Server shutdown");
        EXPECT_TRUE(Contains(rows, "Disconnected: 127.0.0.1"));
        // After the exit nothing listens on the web port any more.
        EXPECT_FALSE(WaitForListening(port, 200ms));
    }
}

TEST_F(HalvikServer, ServesHttpsWithTheProgramFoldersCertificate) {
    // The certificate is encrypted with the password main.ini names, so the HTTPS listener can
    // start.
    ASSERT_TRUE(WriteCertificate(folder));
    Start();
    ASSERT_TRUE(WaitForListening(sslPort, 10s)) << process->Output();
    httplib::SSLClient client("127.0.0.1", sslPort);
    // The certificate is self-signed, so the client must not verify it.
    client.enable_server_certificate_verification(false);
    // A browser User-Agent, since this request is made directly rather than through BrowserGet.
    const auto result = client.Get("/", {{"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) "
                                                        "AppleWebKit/537.36 Chrome/120.0 Safari/537.36"}});
    ASSERT_TRUE(result);
    EXPECT_NE(result->body.find("value=\"Sign In\""), std::string::npos);
}

// A prefix test over rows. The port rows go on with a varying reason in parentheses.
bool AnyStartsWith(const std::vector<std::string>& rows, const std::string& start) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const std::string& row) { return row.rfind(start, 0) == 0; });
}

// Which ports are already taken when the program starts, whether SSLPort is 0, and whether the
// program is expected to keep serving.
struct TakenPortsCase {
    const char* name;
    bool webTaken;
    bool sslTaken;
    bool sslOff; // SSLPort 0
    bool serves; // otherwise it ends with status 1
};

void PrintTo(const TakenPortsCase& value, std::ostream* out) {
    *out << value.name;
}

// Not the HalvikServer fixture: the ports here come from held sockets or FreePort, chosen per
// case.
class HalvikTakenPorts : public ::testing::TestWithParam<TakenPortsCase> {};

TEST_P(HalvikTakenPorts, LogsEachPortItCannotUseAndEndsNonZeroWhenItCanUseNone) {
    const auto& c = GetParam();
    ProgramFolder folder;
    ASSERT_TRUE(WriteCertificate(folder));
    // Emplaced only for the ports a case marks taken. Each one's Port() then becomes the setting
    // in Server.xml.
    std::optional<testsupport::HeldPort> web, ssl;
    if (c.webTaken)
        web.emplace();
    if (c.sslTaken)
        ssl.emplace();
    const int port = web ? web->Port() : FreePort();
    // sslOff gives 0 whatever sslTaken says. Otherwise the port is the held one, or a free port.
    const int sslPort = c.sslOff ? 0 : ssl ? ssl->Port() : FreePort();
    folder.Write("Server.xml", ServerXml(port, sslPort, kDenied));
    HalvikProcess process(folder);

    // Prefixes only: each row goes on with a reason after "(".
    const std::string webRow = "The web port " + std::to_string(port) + " cannot be used (";
    const std::string sslRow = "The SSL port " + std::to_string(sslPort) + " cannot be used (";
    if (c.serves) {
        // The wait is on whichever port stays usable: the SSL port when the web port is taken, the
        // web port otherwise.
        ASSERT_TRUE(WaitForListening(c.webTaken ? sslPort : port, 20s)) << process.Output();
        EXPECT_TRUE(Eventually([&] {
            return AnyStartsWith(LogMessages(folder), c.webTaken ? webRow : sslRow);
        })) << folder.Read("Applog.xml");
        EXPECT_TRUE(process.Running());
    } else {
        // Neither port is usable, so the program must end within 30 s, with status 1.
        const auto status = process.WaitExit(30s);
        ASSERT_TRUE(status.has_value()) << process.Output();
        EXPECT_EQ(*status, 1);
        const auto messages = LogMessages(folder);
        EXPECT_TRUE(AnyStartsWith(messages, webRow)) << folder.Read("Applog.xml");
        // BothTaken expects the SSL row; WebPortTakenAndSslOff has SSLPort 0 and expects no SSL
        // row.
        EXPECT_EQ(AnyStartsWith(messages, sslRow), c.sslTaken) << folder.Read("Applog.xml");
        EXPECT_TRUE(Contains(messages, "The server cannot listen on any port and ends"));
        EXPECT_NE(process.Output().find("Halvik ends: it cannot listen"), std::string::npos)
            << process.Output();
    }
    const auto output = process.Output();
    // Each taken port's setting must be named on the output, and an untaken one must not be. For
    // WebPortTaken, "set Port in Server.xml" appears and "set SSLPort in Server.xml" does not;
    // neither string holds the other.
    for (const auto& [taken, setting] : {std::pair{c.webTaken, "set Port in Server.xml"},
                                         std::pair{c.sslTaken, "set SSLPort in Server.xml"}})
        EXPECT_EQ(output.find(setting) != std::string::npos, taken) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Ports, HalvikTakenPorts,
    ::testing::Values(TakenPortsCase{"WebPortTaken", true, false, false, true},
                      TakenPortsCase{"SslPortTaken", false, true, false, true},
                      TakenPortsCase{"BothTaken", true, true, false, false},
                      TakenPortsCase{"WebPortTakenAndSslOff", true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The key is encrypted with "other", with no certificate password set up by the test. HTTP must
// serve while HTTPS never listens.
TEST_F(HalvikServer, WrongCertificatePasswordLeavesHttpServing) {
    const std::string command = "openssl req -x509 -newkey rsa:2048 -days 2 -subj /CN=localhost "
                                "-passout pass:other -keyout '" + (folder / "key.pem").string() +
                                "' -out '" + (folder / "cert.pem").string() + "' >/dev/null 2>&1";
    // The paths are single-quoted for the shell and the openssl output is discarded. A non-zero
    // status ends the test.
    ASSERT_EQ(std::system(command.c_str()), 0);
    Start();
    EXPECT_EQ(BrowserGet(port, "/").status, 200);
    // A short wait, because the SSL port is expected not to listen.
    EXPECT_FALSE(WaitForListening(sslPort, 300ms));
}

} // namespace
