// The sign-in page against clients that abuse it, over HTTP: one account signing in over and
// over, and password guesses from one address.
#include "WebSessionFixture.h"

#include "web/SessionRegistry.h"

#include <algorithm>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

const std::string kInvalid = "Invalid Username or Password";
const std::string kExpired = "Your session has expired";
const std::string kAudioMenu = "Audio";

std::string TryAgainIn(int seconds) {
    return "Try again in " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
}

TEST_F(WebSessionTest, OneAccountSigningInAThousandTimesLeavesRoomForEveryoneElse) {
    // An old plain password: the test is about the session table, not the hash's cost.
    Start({{.name = "mallory", .password = "pw", .access = {"AudioAccess"}, .plainPassword = true},
           {.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    auto first = SignedIn("mallory", "pw");
    ASSERT_FALSE(first->MenuCaptions().empty()) << first->Page();
    for (int i = 1; i < 1000; ++i) {
        Browser again(port);
        ASSERT_EQ(again.Start(), 200) << "sign-in " << i;
        ASSERT_EQ(again.SignIn("mallory", "pw"), 200) << "sign-in " << i;
        ASSERT_FALSE(again.Shows(kInvalid)) << "sign-in " << i;
    }
    auto second = SignedIn("alice", "Secret1");
    const auto menu = second->MenuCaptions();
    EXPECT_NE(std::find(menu.begin(), menu.end(), kAudioMenu), menu.end()) << second->Page();
    // mallory's 8 most recent sessions and alice's.
    EXPECT_EQ(server->Sessions().LiveCount(), platform::web::kMaxSignedInSessionsPerAccount + 1);
    // The first of mallory's sessions made room long ago: its browser is told so.
    ASSERT_EQ(first->Menu(kAudioMenu), 200);
    EXPECT_TRUE(first->Shows(kExpired)) << first->Page();
}

TEST_F(WebSessionTest, AnAddressFullOfSignedInSessionsIsToldSoWhileOthersGetIn) {
    using platform::web::kMaxSignedInSessionsPerAccount;
    using platform::web::kMaxSignedInSessionsPerAddress;
    constexpr std::size_t kAccounts = kMaxSignedInSessionsPerAddress / kMaxSignedInSessionsPerAccount;
    std::vector<UserRow> users;
    for (std::size_t i = 0; i <= kAccounts; ++i)
        users.push_back({.name = "user" + std::to_string(i), .password = "pw", .access = {"AudioAccess"},
                         .plainPassword = true});
    Start(users);
    std::vector<std::unique_ptr<Browser>> household;
    for (std::size_t i = 0; i < kMaxSignedInSessionsPerAddress; ++i) {
        household.push_back(SignedIn("user" + std::to_string(i % kAccounts), "pw"));
        ASSERT_FALSE(household.back()->MenuCaptions().empty()) << "session " << i;
    }
    const std::string lastUser = "user" + std::to_string(kAccounts);
    auto refused = NewBrowser();
    ASSERT_EQ(refused->Start(), 200);
    ASSERT_EQ(refused->SignIn(lastUser, "pw"), 200);
    EXPECT_TRUE(refused->Shows("Too many users are signed in from your address")) << refused->Page();
    EXPECT_TRUE(log->Has("Sign-in from 127.0.0.1 refused: too many sessions signed in from this address|User"));
    // The same account from another address gets in; so does an account of the full address
    // that gives up its own oldest session.
    Browser elsewhere(port);
    elsewhere.ConnectFrom("127.0.0.2");
    ASSERT_EQ(elsewhere.Start(), 200);
    ASSERT_EQ(elsewhere.SignIn(lastUser, "pw"), 200);
    EXPECT_FALSE(elsewhere.MenuCaptions().empty()) << elsewhere.Page();
    auto again = SignedIn("user0", "pw");
    EXPECT_FALSE(again->MenuCaptions().empty()) << again->Page();
}

TEST_F(WebSessionTest, GuessesFromOneAddressWaitWhileTheRightPasswordFromAnotherGetsIn) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    auto guesser = NewBrowser();
    ASSERT_EQ(guesser->Start(), 200);
    // The wait after each failure: none for the first four, then 1 s doubling up to 30 s.
    const int waitAfter[21] = {0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int guess = 1; guess <= 20; ++guess) {
        SCOPED_TRACE("guess " + std::to_string(guess));
        // A session ends at its third failure: the guesser opens one a guess, as he can.
        guesser = NewBrowser();
        ASSERT_EQ(guesser->Start(), 200);
        const int wait = waitAfter[guess - 1];
        if (wait > 0) {
            // Too early by a moment: refused at once with the time left, and not checked.
            clock.Advance(std::chrono::seconds(wait) - 1ms);
            ASSERT_EQ(guesser->SignIn("alice", "guess" + std::to_string(guess)), 200);
            EXPECT_TRUE(guesser->Shows(TryAgainIn(1))) << guesser->Page();
            clock.Advance(1ms);
        }
        ASSERT_EQ(guesser->SignIn("alice", "guess" + std::to_string(guess)), 200);
        EXPECT_TRUE(guesser->Shows(kInvalid)) << guesser->Page();
    }
    const auto checked = log->Rows();
    EXPECT_EQ(std::count(checked.begin(), checked.end(), "alice entered invalid password|User"), 20);

    // The right password from another address signs in at once.
    Browser neighbour(port);
    neighbour.ConnectFrom("127.0.0.2");
    ASSERT_EQ(neighbour.Start(), 200);
    ASSERT_EQ(neighbour.SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(neighbour.MenuCaptions().empty()) << neighbour.Page();

    // From the guessing address it waits the full 30 s, then signs in.
    auto owner = NewBrowser();
    ASSERT_EQ(owner->Start(), 200);
    ASSERT_EQ(owner->SignIn("alice", "Secret1"), 200);
    EXPECT_TRUE(owner->Shows(TryAgainIn(30))) << owner->Page();
    clock.Advance(30s);
    ASSERT_EQ(owner->SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(owner->MenuCaptions().empty()) << owner->Page();

    // Each refusal is in the log with the address, at most once a minute while it goes on:
    // 16 refusals over five and a half minutes.
    const auto rows = log->Rows();
    const auto refusals =
        std::count(rows.begin(), rows.end(), "Sign-in from 127.0.0.1 refused: too many failed attempts|User");
    EXPECT_GE(refusals, 5);
    EXPECT_LE(refusals, 7);
}

// An attacker makes a session, guesses on it until his address waits, and plants its cookie
// in a victim's browser (any plain-HTTP answer for the host name can set one).
TEST_F(WebSessionTest, AVictimWithAPlantedCookieSignsInWithTheRightPasswordAtOnce) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    for (int guess = 0; guess < 6; ++guess) {
        Browser guesser(port);
        guesser.ConnectFrom("127.1.0.1");
        ASSERT_EQ(guesser.Start(), 200);
        ASSERT_EQ(guesser.SignIn("alice", "guess" + std::to_string(guess)), 200);
    }
    Browser attacker(port);
    attacker.ConnectFrom("127.1.0.1");
    ASSERT_EQ(attacker.Start(), 200);
    ASSERT_EQ(attacker.SignIn("alice", "guess"), 200);
    ASSERT_TRUE(attacker.Shows("Try again in")) << attacker.Page();

    Browser victim(port);
    victim.ConnectFrom("127.0.0.7");
    victim.SetSessionCookie(attacker.SessionCookie());
    ASSERT_EQ(victim.Start(), 200);  // the planted session's sign-in page
    ASSERT_EQ(victim.SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(victim.MenuCaptions().empty()) << victim.Page();
    EXPECT_NE(victim.SessionCookie(), attacker.SessionCookie());
    EXPECT_TRUE(log->Has("alice signed in|User"));

    // The victim's success taught nothing about the attacker's address: it still waits.
    Browser again(port);
    again.ConnectFrom("127.1.0.1");
    ASSERT_EQ(again.Start(), 200);
    ASSERT_EQ(again.SignIn("alice", "guess"), 200);
    EXPECT_TRUE(again.Shows("Try again in")) << again.Page();
}

// One address signs in to its own account and guesses at other names in turn, a new session
// each time, once a second for 70 s.
TEST_F(WebSessionTest, SigningInToOnesOwnAccountBetweenGuessesBuysNoMoreChecks) {
    Start({{.name = "mallory", .password = "pw", .access = {"AudioAccess"}, .plainPassword = true},
           {.name = "alice", .password = "a1", .access = {"AudioAccess"}, .plainPassword = true},
           {.name = "bob", .password = "b1", .access = {"AudioAccess"}, .plainPassword = true},
           {.name = "carol", .password = "c1", .access = {"AudioAccess"}, .plainPassword = true}});
    const char* victims[] = {"alice", "bob", "carol"};
    int ownSignIns = 0;
    for (int second = 0; second < 70; ++second, clock.Advance(1s)) {
        Browser own(port);
        ASSERT_EQ(own.Start(), 200);
        ASSERT_EQ(own.SignIn("mallory", "pw"), 200);
        ownSignIns += own.MenuCaptions().empty() ? 0 : 1;
        Browser guesser(port);
        ASSERT_EQ(guesser.Start(), 200);
        ASSERT_EQ(guesser.SignIn(victims[second % 3], "guess" + std::to_string(second)), 200);
    }
    const auto rows = log->Rows();
    long checked = 0;
    for (const char* name : victims)
        checked += std::count(rows.begin(), rows.end(), std::string(name) + " entered invalid password|User");
    // As many as guessing alone gets: 4 at once, then after 1, 2, 4, 8, 16 and 30 s.
    EXPECT_LE(checked, 11);
    EXPECT_GE(checked, 9);
    EXPECT_GE(ownSignIns, 9);
}

TEST_F(WebSessionTest, UnknownNamesCountAsFailuresToo) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    // One name per session, so that no session ends at its third unknown name first.
    for (int guess = 0; guess < 5; ++guess) {
        auto browser = NewBrowser();
        ASSERT_EQ(browser->Start(), 200);
        ASSERT_EQ(browser->SignIn("nobody" + std::to_string(guess), "x"), 200);
        EXPECT_TRUE(browser->Shows(kInvalid));
    }
    auto browser = NewBrowser();
    ASSERT_EQ(browser->Start(), 200);
    ASSERT_EQ(browser->SignIn("alice", "Secret1"), 200);
    EXPECT_TRUE(browser->Shows(TryAgainIn(1))) << browser->Page();
}

// Spellings of "alice" that are not well-formed UTF-8: an 'a' or an 'l' as an overlong form of
// two, three or four bytes, bad continuation bytes, a surrogate, a code point past U+10FFFF.
const std::vector<std::string> kMalformedAlices = {
    "\xC1\xA1lice", "\xE0\x81\xA1lice", "\xF0\x80\x81\xA1lice", "a\xC1\xACice",
    "\xC1/lic\xC1%", "\xA1lice", "alice\xC3", "alice\xED\xA0\x80", "alice\xF4\x90\x80\x80",
};

TEST_F(WebSessionTest, MalformedSpellingsOfANameAreRefusedBeforeAnyPageCode) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    for (const auto& spelling : kMalformedAlices) {
        auto browser = NewBrowser();
        ASSERT_EQ(browser->Start(), 200);
        EXPECT_EQ(browser->SignIn(spelling, "Secret1"), 400) << testing::PrintToString(spelling);
    }
    for (const auto& row : log->Rows()) {
        EXPECT_EQ(row.find("signed in"), std::string::npos) << row;
        EXPECT_EQ(row.find("entered invalid"), std::string::npos) << row;
    }
    // Refused before the page, they cost the address nothing: the plain name signs in.
    auto browser = NewBrowser();
    ASSERT_EQ(browser->Start(), 200);
    ASSERT_EQ(browser->SignIn("alice", "Secret1"), 200);
    EXPECT_FALSE(browser->MenuCaptions().empty()) << browser->Page();
}

TEST_F(WebSessionTest, ANameLongerThanItsInputTakesIsRefusedBeforeSignIn) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    struct Row {
        std::string name;
        int status;
    };
    std::string accented;
    for (int i = 0; i < 50; ++i)
        accented += "\xC3\xA9";  // 50 characters in 100 bytes
    const Row rows[] = {{std::string(50, 'n'), 200}, {accented, 200}, {std::string(51, 'n'), 413},
                        {accented + "x", 413}, {std::string(1000000, 'n'), 413}};
    for (const auto& row : rows) {
        auto browser = NewBrowser();
        ASSERT_EQ(browser->Start(), 200);
        EXPECT_EQ(browser->SignIn(row.name, "x"), row.status) << row.name.size() << " bytes";
    }
    // Only the two that fit were checked.
    const auto logged = log->Rows();
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& r) { return r.find("entered invalid username") != std::string::npos; }),
              2);
}

// Two failures and a third attempt: a name with an account and one without are answered alike,
// and the third ends the session either way.
TEST_F(WebSessionTest, KnownAndUnknownNamesGetTheSameAnswers) {
    Start({{.name = "alice", .password = "Secret1", .access = {"AudioAccess"}}});
    std::vector<std::vector<std::string>> seen;
    int from = 2;
    for (const std::string name : {"alice", "nobody"}) {
        // Each from an address of its own, so that neither meets the other's back-off.
        auto browser = NewBrowser();
        browser->ConnectFrom("127.0.0." + std::to_string(from++));
        ASSERT_EQ(browser->Start(), 200);
        std::vector<std::string> answers;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const int status = browser->SignIn(name, "wrong");
            answers.push_back(std::to_string(status) + (browser->Shows(kInvalid) ? " invalid" : "") +
                              (browser->Shows("This session has ended.") ? " ended" : ""));
        }
        seen.push_back(answers);
    }
    EXPECT_EQ(seen[0], (std::vector<std::string>{"200 invalid", "200 invalid", "200 ended"}));
    EXPECT_EQ(seen[1], seen[0]);
}

} // namespace
