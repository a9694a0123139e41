// HTTPS with a certificate made for the test, and a listener that fails to start while the
// other keeps serving.

#include "DemoServer.h"

#include <gtest/gtest.h>

#include <regex>

namespace demo {
namespace {

// Checks the HTTPS listener against a certificate and key made in the server's folder, with the
// key locked by a password. The first test signs in over TLS and follows the redirect, checking
// that each cookie carries Secure while the plain listener's does not. The other two make
// StartHttps and StartHttp throw std::runtime_error, then show the plain listener still answering.
TEST(HttpsServer, ServesPagesWithASecureCookie) {
    DemoServer server;
    ASSERT_TRUE(MakeCertificate(server.Folder(), "quill box"));
    platform::web::TlsFiles files{server.Folder() / "cert.pem", server.Folder() / "key.pem",
                                  server.Folder() / "no-root.pem", "quill box"};
    // Port 0 asks for any free port; the port returned is the one the client dials.
    const int port = server.Server().StartHttps(0, files);

    httplib::SSLClient client("127.0.0.1", port);
    // The certificate is made for the test, so the client does not check it.
    client.enable_server_certificate_verification(false);
    auto result = client.Get("/", {{"User-Agent", kChromeAgent}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const std::string cookie = result->get_header_value("Set-Cookie");
    EXPECT_NE(cookie.find("; HttpOnly; SameSite=Lax; Secure"), std::string::npos);
    EXPECT_NE(result->body.find("RegionLogin.eUsername"), std::string::npos);

    // The id that signing in gives is as well kept.
    std::smatch token;
    // The sign-in post must echo this hidden token from the first page, so it is captured here.
    ASSERT_TRUE(std::regex_search(result->body, token, std::regex(R"re(name="_token" value="([0-9a-f]+)")re")));
    // Only the cookie's "name=value" is sent back; its attributes are cut at the first ';'.
    auto signedIn = client.Post("/", {{"User-Agent", kChromeAgent}, {"Cookie", cookie.substr(0, cookie.find(';'))}},
                                httplib::Params{{"_token", token[1]}, {"_event", "RegionLogin.bbSignIn"}, {"_arg", ""},
                                                {"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "secret"}});
    ASSERT_TRUE(signedIn);
    ASSERT_EQ(signedIn->status, 303);
    const std::string renewed = signedIn->get_header_value("Set-Cookie");
    EXPECT_NE(renewed.find("; HttpOnly; SameSite=Lax; Secure"), std::string::npos) << renewed;
    // Signing in must hand out a new id, not keep the one issued before it.
    EXPECT_NE(renewed.substr(0, renewed.find(';')), cookie.substr(0, cookie.find(';')));
    // The post's answer names its page's address, which shows the page under the new id.
    auto page = client.Get(signedIn->get_header_value("Location"),
                           {{"User-Agent", kChromeAgent}, {"Cookie", renewed.substr(0, renewed.find(';'))}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Welcome, bob"), std::string::npos);

    // The plain listener serves on beside it.
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.Start(), 200);
    EXPECT_EQ(browser.LastHeader("Set-Cookie").find("Secure"), std::string::npos);
}

TEST(HttpsServer, AWrongKeyPasswordIsReportedAndHttpKeepsRunning) {
    DemoServer server;
    ASSERT_TRUE(MakeCertificate(server.Folder(), "right"));
    platform::web::TlsFiles files{server.Folder() / "cert.pem", server.Folder() / "key.pem", {},
                                  "wrong"};
    try {
        server.Server().StartHttps(0, files);
        FAIL() << "a wrong password must not start the listener";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("private key"), std::string::npos) << error.what();
    }
    // The same files, now naming an absent certificate, must also be refused.
    files.certificate = server.Folder() / "missing.pem";
    EXPECT_THROW(server.Server().StartHttps(0, files), std::runtime_error);
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.Start(), 200);
}

TEST(HttpsServer, APortInUseIsReported) {
    DemoServer server;
    // server.Port() is already held by the plain listener, so binding it again must throw.
    EXPECT_THROW(server.Server().StartHttp(server.Port()), std::runtime_error);
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.Start(), 200);
}

} // namespace
} // namespace demo
