// The sign-in page against the real controller over HTTP: attempts, log rows, inactive
// accounts, the landing page and the WAP start page.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "DataModule.h"

using namespace sessiontest;

namespace {

// Shown after every failed attempt that does not end the session, whether the name is unknown or
// the password is wrong.
const std::string kInvalid = "Invalid Username or Password";
// Shown instead of kInvalid when the third failure in one browser session ends that session.
const std::string kEnded = "This session has ended.";

// carol's password is right but her account is inactive, so signing in as carol always fails and
// counts like a wrong password.
const std::vector<UserRow> kUsers = {
    {.name = "alice", .password = "Secret1", .access = {"AudioAccess", "AdminAccess"}},
    {.name = "carol", .password = "pw", .active = false, .access = {"AudioAccess"}},
};

// One table row: the (name, password) pairs typed in order into a single browser session.
struct AttemptsCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> attempts;
    bool endsAtLast;  // the last attempt's answer is the end of the session
};

// Lets the test output name a failing row by its description.
void PrintTo(const AttemptsCase& c, std::ostream* out) {
    *out << c.what;
}

class SignInAttempts : public WebSessionTest, public ::testing::WithParamInterface<AttemptsCase> {};

// A name with an account and one without are answered alike: the third failed attempt ends
// the session either way.
TEST_P(SignInAttempts, TheThirdFailedAttemptEndsTheSession) {
    Start(kUsers);
    auto browser = NewBrowser();
    ASSERT_EQ(browser->Start(), 200);
    const auto& attempts = GetParam().attempts;
    // Every attempt must answer 200. Only the final attempt of a row with endsAtLast expects
    // kEnded. Every other attempt expects kInvalid. For example, "two failures leave the session"
    // has two attempts, and both show kInvalid.
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        ASSERT_EQ(browser->SignIn(attempts[i].first, attempts[i].second), 200);
        const bool last = i + 1 == attempts.size();
        if (last && GetParam().endsAtLast) {
            EXPECT_TRUE(browser->Shows(kEnded)) << browser->Page();
        } else {
            EXPECT_TRUE(browser->Shows(kInvalid)) << "attempt " << i + 1;
        }
    }
}

// In "three wrong passwords" the name "ALICE" still matches alice, but "secret1" differs from
// "Secret1" only in case and still fails, so names are matched without regard to case and
// passwords with it.
INSTANTIATE_TEST_SUITE_P(Table, SignInAttempts, ::testing::Values(
    AttemptsCase{"three unknown names", {{"x", "a"}, {"y", "b"}, {"z", "c"}}, true},
    AttemptsCase{"two wrong passwords then an unknown name", {{"alice", "a"}, {"alice", "b"}, {"nobody", "c"}}, true},
    AttemptsCase{"two unknown names then a wrong password", {{"x", "a"}, {"y", "b"}, {"alice", "wrong"}}, true},
    AttemptsCase{"three wrong passwords", {{"alice", "1"}, {"alice", "2"}, {"ALICE", "secret1"}}, true},
    AttemptsCase{"an inactive account counts as a wrong password", {{"carol", "pw"}, {"carol", "pw"}, {"carol", "pw"}}, true},
    AttemptsCase{"two failures leave the session", {{"alice", "1"}, {"nobody", "2"}}, false},
    AttemptsCase{"an inactive account is refused", {{"carol", "pw"}}, false}),
                         testsupport::NamedBy<&AttemptsCase::what>{});

// The third attempt is a success rather than a failure, so it signs in, although the name is typed
// as "Alice". A non-empty menu is the sign of being signed in.
TEST_F(WebSessionTest, TwoFailuresAndThenTheRightPasswordSignIn) {
    Start(kUsers);
    auto browser = NewBrowser();
    ASSERT_EQ(browser->Start(), 200);
    ASSERT_EQ(browser->SignIn("nobody", "x"), 200);
    ASSERT_EQ(browser->SignIn("alice", "wrong"), 200);
    ASSERT_EQ(browser->SignIn("Alice", "Secret1"), 200);
    EXPECT_FALSE(browser->MenuCaptions().empty()) << browser->Page();
}

// The log rows keep the name as it was typed, for example "ALICE signed in", not the stored
// "alice".
TEST_F(WebSessionTest, SignInLogsEveryAttemptWithTheNameAsTyped) {
    Start(kUsers);
    auto browser = NewBrowser();
    browser->Start();
    browser->SignIn("mallory", "x");
    browser->SignIn("alice", "secret1");
    // A third failure would end the session.
    browser = NewBrowser();
    browser->Start();
    browser->SignIn("carol", "pw");
    browser->SignIn("ALICE", "Secret1");
    // "mallory" has no account, so it is logged as an invalid username. "alice" with the wrong
    // case of password is logged as an invalid password, and so is the inactive carol.
    EXPECT_TRUE(log->Has("mallory entered invalid username|User"));
    EXPECT_TRUE(log->Has("alice entered invalid password|User"));
    EXPECT_TRUE(log->Has("carol entered invalid password|User"));
    EXPECT_TRUE(log->Has("ALICE signed in|User"));
    EXPECT_TRUE(log->Has("Connecting: 127.0.0.1|User"));
}

// Users.xml is removed after Start. A missing table gives an alert and no "invalid username" row,
// so the failure is not treated as an unknown name.
TEST_F(WebSessionTest, WithoutAUserTableEverySignInFailsWithAnAlert) {
    Start({});
    std::filesystem::remove(folder / "Users.xml");
    auto browser = NewBrowser();
    browser->Start();
    browser->SignIn("alice", "Secret1");
    EXPECT_TRUE(browser->Shows("alert(")) << browser->Page();
    EXPECT_FALSE(log->Has("alice entered invalid username|User"));
}

// The rights a user holds and a fragment that must appear on the first page after signing in.
struct LandingCase {
    std::set<std::string> access;
    std::string shows;
};

class LandingPage : public WebSessionTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LandingPage, IsTheFirstPageTheUserMaySee) {
    Start({{.name = "dave", .password = "pw", .access = GetParam().access}});
    auto browser = SignedIn("dave", "pw");
    EXPECT_TRUE(browser->Shows(GetParam().shows)) << browser->Page();
}

// The rows read as an order of precedence: audio, video, images, DVD, TV, desktop, camera. For
// example, VideoAccess with AdminAccess lands on All Video. Without any of these rights, including
// the row with no rights at all, the user lands on the page with the Save button.
INSTANTIATE_TEST_SUITE_P(Table, LandingPage, ::testing::Values(
    LandingCase{{"AudioAccess", "VideoAccess", "CameraAccess"}, ">All Audio<"},
    LandingCase{{"VideoAccess", "AdminAccess"}, ">All Video<"},
    LandingCase{{"ImageAccess", "DVDAccess"}, "RegionMain.RegionLeft.thumbGrid"},
    LandingCase{{"DVDAccess", "TVAccess"}, "dbgDVDCD"},
    LandingCase{{"TVAccess", "DesktopAccess", "CameraAccess"}, "dbgTVGrid"},
    LandingCase{{"DesktopAccess", "CameraAccess"}, "RegionMain.IWRegion1.iwImgSnap"},
    LandingCase{{"CameraAccess", "AdminAccess"}, "dbgCamera"},
    LandingCase{{"AdminAccess", "DocAccess"}, "value=\"Save\""},
    LandingCase{{}, "value=\"Save\""}),
                         testsupport::NumberedBy<&LandingCase::shows>{});

// A phone user agent asking for WML gets a Login page. Sending right credentials through the WAP
// button gives back WML but logs no "signed in" row.
TEST_F(WebSessionTest, AWapPhoneGetsTheStartPageAgainOnLogin) {
    Start(kUsers);
    Browser phone(port);
    demo::DemoBrowser wap(port, "Nokia6230/2.0 Profile/MIDP-2.0", "text/vnd.wap.wml");
    ASSERT_EQ(wap.Start(), 200);
    EXPECT_NE(wap.Page().find("Login"), std::string::npos) << wap.Page();
    ASSERT_EQ(wap.Click("IWButtonWAP1", "", {{"IWEditWAP1", "alice"}, {"IWEditWAP2", "Secret1"}}), 200);
    EXPECT_NE(wap.Page().find("<wml>"), std::string::npos);
    EXPECT_FALSE(log->Has("alice signed in|User"));
}

} // namespace
