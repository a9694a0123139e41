// Sessions over HTTP against the demo application: start, cookie, token, expiry, ending.

#include "DemoServer.h"

#include "web/QuickEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <regex>

#include <sys/resource.h>

namespace demo {
namespace {

bool LogHas(DemoController& controller, const std::string& line) {
    const auto log = controller.Log();
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::string SessionId(const DemoBrowser& browser) {
    return browser.SessionCookie().substr(browser.SessionCookie().find('=') + 1);
}

void SignIn(DemoBrowser& browser, const std::string& user = "bob") {
    ASSERT_EQ(browser.Start(), 200);
    ASSERT_EQ(browser.Click("RegionLogin.bbSignIn", "",
                            {{"RegionLogin.eUsername", user}, {"RegionLogin.ePassword", "secret"}}),
              200);
}

TEST(SessionServer, GetRootStartsSessionWithCookieFlags) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    ASSERT_EQ(browser.Start(), 200);
    const std::string cookie = browser.LastHeader("Set-Cookie");
    EXPECT_TRUE(std::regex_search(cookie, std::regex("^sid=[0-9a-f]{32}; Path=/")));
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("; SameSite=Lax"), std::string::npos);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);
    EXPECT_NE(browser.Page().find("name=\"RegionLogin.eUsername\""), std::string::npos);
    EXPECT_EQ(browser.Token().size(), 32u);
    // The id travels only in the cookie.
    EXPECT_EQ(browser.Page().find(SessionId(browser)), std::string::npos);
    EXPECT_TRUE(LogHas(server.Controller(), "new 127.0.0.1"));
}

TEST(SessionServer, OnlyGetRootStartsASession) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.Click("RegionLogin.bbSignIn"), 200);
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "");
    browser.SetSessionCookie("sid=0123456789abcdef0123456789abcdef");
    EXPECT_EQ(browser.Click("RegionLogin.bbSignIn"), 200);
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
    EXPECT_EQ(RawGet(server.Port(), "/index.html").status, 404);
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 0u);
}

// `second` opens the server's address with the cookie `first` holds, as a second tab does.
void OpenSecondTab(const DemoBrowser& first, DemoBrowser& second) {
    second.SetSessionCookie(first.SessionCookie());
    ASSERT_EQ(second.Start(), 200);
}

std::size_t NewSessionCount(DemoController& controller) {
    const auto log = controller.Log();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), "new 127.0.0.1"));
}

// A second tab, a bookmark or the address typed again sends the cookie it holds: the session's
// own page comes back, and nothing new starts.
TEST(SessionServer, GetRootWithTheCookieOfALiveSessionShowsItsCurrentPage) {
    DemoServer server;
    DemoBrowser first(server.Port()), second(server.Port());
    ASSERT_EQ(first.Start(), 200);
    OpenSecondTab(first, second);
    EXPECT_NE(second.Page().find("name=\"RegionLogin.eUsername\""), std::string::npos);
    EXPECT_EQ(second.LastHeader("Set-Cookie"), "");

    SignIn(first);  // from the first tab; the browser holds the renewed cookie for both
    OpenSecondTab(first, second);
    EXPECT_NE(second.Page().find("Welcome, bob"), std::string::npos);
    EXPECT_EQ(second.LastHeader("Set-Cookie"), "");
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 1u);
    EXPECT_EQ(NewSessionCount(server.Controller()), 1u);
}

TEST(SessionServer, GetRootStartsASessionWhenTheCookieNamesNoLiveOne) {
    struct Case {
        const char* what;
        std::function<void(DemoServer&, DemoBrowser&)> before;
        std::size_t live;  // sessions afterwards: the signed-in one lives on unless it ended
    };
    const std::vector<Case> cases = {
        {"no cookie", [](DemoServer&, DemoBrowser& browser) { browser.SetSessionCookie(""); }, 2},
        {"unknown id", [](DemoServer&, DemoBrowser& browser) {
             browser.SetSessionCookie("sid=0123456789abcdef0123456789abcdef");
         }, 2},
        {"idle", [](DemoServer& server, DemoBrowser&) { server.Clock().Advance(std::chrono::minutes(21)); }, 1},
        {"ended", [](DemoServer&, DemoBrowser& browser) { browser.Click("btnEnd"); }, 1},
    };
    for (const auto& c : cases) {
        DemoServer server;
        DemoBrowser browser(server.Port());
        SignIn(browser);
        const std::string signedIn = browser.SessionCookie();
        c.before(server, browser);
        ASSERT_EQ(browser.Start(), 200) << c.what;
        EXPECT_NE(browser.Page().find("name=\"RegionLogin.eUsername\""), std::string::npos) << c.what;
        EXPECT_NE(browser.LastHeader("Set-Cookie"), "") << c.what;
        EXPECT_NE(browser.SessionCookie(), signedIn) << c.what;
        EXPECT_EQ(NewSessionCount(server.Controller()), 2u) << c.what;
        EXPECT_EQ(server.Server().Sessions().LiveCount(), c.live) << c.what;
    }
}

// Anyone holding the cookie can ask for the page, so asking does not keep a session alive.
TEST(SessionServer, ShowingThePageAgainIsNoActivity) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    server.Clock().Advance(std::chrono::minutes(15));
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_NE(browser.Page().find("Welcome, bob"), std::string::npos);
    server.Clock().Advance(std::chrono::minutes(6));
    browser.Click("tmrKeepAlive");
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
}

// One signed-in session, open in two tabs.
class TwoTabs : public ::testing::Test {
protected:
    void SetUp() override {
        SignIn(first);
        OpenSecondTab(first, second);
    }

    DemoServer server;
    DemoBrowser first{server.Port()}, second{server.Port()};
};

TEST_F(TwoTabs, BothTabsTakeTurnsAndEachTokenServesOnce) {
    std::string usedToken;
    for (int round = 0; round < 5; ++round) {
        for (DemoBrowser* tab : {&first, &second}) {
            const std::string text = (tab == &first ? "first" : "second") + std::to_string(round);
            usedToken = tab->Token();
            ASSERT_EQ(tab->Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", text}}), 200);
            EXPECT_EQ(ResultText(tab->Page()).substr(0, 5 + text.size() + 1), "text=" + text + ";");
        }
    }
    second.PostRaw({{"_token", usedToken}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "replay"}});
    EXPECT_EQ(ResultText(second.Page()).substr(0, 12), "text=second4");
}

// One tab moved on to another page: a click in the other runs on the page that tab shows.
TEST_F(TwoTabs, APostFromAPageTheOtherTabLeftRunsOnThatPage) {
    ASSERT_EQ(second.Click("btnSecond"), 200);
    ASSERT_NE(second.Page().find("Second page &lt;ok&gt;"), std::string::npos);

    ASSERT_EQ(first.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "typed"}}), 200);
    EXPECT_EQ(ResultText(first.Page()).substr(0, 11), "text=typed;");
    // The second page is no longer the session's active one, yet its Back button works.
    ASSERT_EQ(second.Click("btnBack"), 200);
    EXPECT_EQ(second.Page().find("Second page"), std::string::npos);
    EXPECT_EQ(ResultText(second.Page()).substr(0, 11), "text=typed;");
}

// Signing out in one tab ends the session for the other too.
TEST_F(TwoTabs, SigningOutEndsTheSessionForEveryTab) {
    ASSERT_EQ(first.Click("btnRedirect"), 303);
    second.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "late"}});
    EXPECT_NE(second.Page().find("expired"), std::string::npos);
    ASSERT_EQ(second.Start(), 200);
    EXPECT_NE(second.Page().find("name=\"RegionLogin.eUsername\""), std::string::npos);
    EXPECT_EQ(second.Page().find("Welcome"), std::string::npos);
}

// A session's cookie is no way past the access list: GET / from a refused address still goes
// to the new-session handler, which refuses it.
TEST(SessionServer, ARefusedAddressWithALiveSessionsCookieIsRefused) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    server.Controller().Refuse("127.0.0.1");
    EXPECT_EQ(browser.Start(), 200);
    EXPECT_NE(browser.Page().find("Access denied for 127.0.0.1"), std::string::npos);
    EXPECT_EQ(browser.Page().find("Welcome"), std::string::npos);
    EXPECT_EQ(NewSessionCount(server.Controller()), 2u);
}

TEST(SessionServer, AFullServerEndsTheOldestSessionNotSignedIn) {
    DemoServer server({.maxSessions = 3});
    DemoBrowser member(server.Port()), first(server.Port()), second(server.Port()),
        newcomer(server.Port()), late(server.Port());
    SignIn(member);
    ASSERT_EQ(first.Start(), 200);
    ASSERT_EQ(second.Start(), 200);
    EXPECT_EQ(newcomer.Start(), 200);
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 3u);
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(first)));
    first.Click("RegionLogin.bbSignIn");
    EXPECT_NE(first.Page().find("expired"), std::string::npos);
    member.Click("tmrKeepAlive");
    EXPECT_EQ(ResultText(member.Page()), "timer 1");

    // Once all have signed in, a newcomer is turned away and nobody is ended.
    SignIn(second, "ann");  // its own sign-in page again, then signed in
    SignIn(newcomer, "cy");
    EXPECT_EQ(late.Start(), 503);
    EXPECT_EQ(late.SessionCookie(), "");
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 3u);
}

TEST(SessionServer, PostsWithoutTheTokenDoNotKeepASessionAlive) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    server.Clock().Advance(std::chrono::minutes(15));
    EXPECT_EQ(browser.PostRaw({{"_event", "tmrKeepAlive"}}), 200);
    EXPECT_EQ(browser.PostRaw({{"_token", "0123"}, {"_event", "tmrKeepAlive"}}), 200);
    server.Clock().Advance(std::chrono::minutes(6));
    browser.Click("tmrKeepAlive");
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
}

TEST(SessionServer, SignInMovesToTheNextFormAndReleasesTheFirst) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_EQ(browser.Page().find("Invalid Username or Password"), std::string::npos);
    browser.Click("RegionLogin.bbSignIn", "",
                  {{"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "wrong"}});
    EXPECT_NE(browser.Page().find("Invalid Username or Password"), std::string::npos);
    browser.Click("RegionLogin.bbSignIn", "",
                  {{"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "secret"}});
    EXPECT_NE(browser.Page().find("Welcome, bob"), std::string::npos);
    EXPECT_EQ(browser.Page().find("RegionLogin"), std::string::npos);
}

// An id handed out before sign-in may be known to someone else (a cookie planted through the
// plain-HTTP port counts for every port of the host): signing in must not make it worth anything.
TEST(SessionServer, SignInGivesTheSessionANewIdAndTheOldOneSignsNobodyIn) {
    DemoServer server;
    DemoBrowser browser(server.Port()), planter(server.Port());
    ASSERT_EQ(planter.Start(), 200);
    browser.SetSessionCookie(planter.SessionCookie());
    const std::string planted = SessionId(planter);

    // A failed attempt keeps the id; the sign-in itself replaces it.
    browser.Click("RegionLogin.bbSignIn", "",
                  {{"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "wrong"}});
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "");
    // The new id comes with the post's answer, which sends the browser to its page.
    ASSERT_EQ(browser.Click("RegionLogin.bbSignIn", "",
                            {{"RegionLogin.eUsername", "bob"}, {"RegionLogin.ePassword", "secret"}},
                            DemoBrowser::Answer::AsSent),
              303);
    const std::string cookie = browser.LastHeader("Set-Cookie");
    EXPECT_TRUE(std::regex_search(cookie, std::regex("^sid=[0-9a-f]{32}; Path=/; HttpOnly; SameSite=Lax$")))
        << cookie;
    EXPECT_NE(SessionId(browser), planted);
    ASSERT_EQ(browser.Load(browser.LastHeader("Location")), 200);
    ASSERT_NE(browser.Page().find("Welcome, bob"), std::string::npos);

    // The planted id no longer names the session, on pages or files.
    planter.Click("tmrKeepAlive");
    EXPECT_NE(planter.Page().find("expired"), std::string::npos);
    EXPECT_EQ(planter.Page().find("Welcome"), std::string::npos);
    EXPECT_EQ(server.Server().Sessions().FindLive(planted), nullptr);
    // The browser goes on with its new id, and later posts keep it.
    browser.Click("tmrKeepAlive");
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "");
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 1u);
}

TEST(SessionServer, ForgedAndStaleTokensRunNoEvent) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    const std::string staleToken = browser.Token();
    browser.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "first"}});
    ASSERT_EQ(ResultText(browser.Page()), "text=first;notes=;flag=0;quiet=0;choice=-1;list=-1");

    struct Case {
        const char* what;
        std::multimap<std::string, std::string> fields;
    };
    const std::vector<Case> cases = {
        {"forged", {{"_token", "00000000000000000000000000000000"}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "forged"}}},
        {"stale", {{"_token", staleToken}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "stale"}}},
        {"missing", {{"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "missing"}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(browser.PostRaw(c.fields), 200) << c.what;
        // The page is shown again, unchanged: no value was taken and no event ran.
        EXPECT_EQ(ResultText(browser.Page()), "text=first;notes=;flag=0;quiet=0;choice=-1;list=-1")
            << c.what;
        EXPECT_NE(browser.Page().find("value=\"first\""), std::string::npos) << c.what;
    }
    // A replay of an accepted post is stale too.
    const std::string token = browser.Token();
    browser.PostRaw({{"_token", token}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "once"}});
    EXPECT_EQ(ResultText(browser.Page()).substr(0, 10), "text=once;");
    browser.PostRaw({{"_token", token}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", "twice"}});
    EXPECT_EQ(ResultText(browser.Page()).substr(0, 10), "text=once;");
}

// An event kind that has run quickly several times in a row is answered on the connection's
// own I/O thread; one that waits (here, sleeps) always goes to a worker.
TEST(SessionServer, QuickEventsRunWhereTheirRequestArrivesAndWaitingOnesOnWorkers) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    ASSERT_EQ(browser.Click("btnThread"), 200);
    EXPECT_EQ(ResultText(browser.Page()), "ran on page-worker");  // a kind not yet seen
    // A busy machine can make a run wait now and then, which starts the count again.
    std::string ranOn = "ran on page-worker";
    for (int click = 0; click < 200 && ranOn == "ran on page-worker"; ++click) {
        ASSERT_EQ(browser.Click("btnThread"), 200);
        ranOn = ResultText(browser.Page());
    }
    EXPECT_NE(ranOn, "ran on page-worker");
    EXPECT_EQ(ranOn.rfind("ran on ", 0), 0u) << ranOn;
    for (int click = 0; click < 20; ++click) {
        ASSERT_EQ(browser.Click("btnSleep"), 200);
        EXPECT_EQ(ResultText(browser.Page()), "slept on page-worker");
    }
    // An event marked as staying with the workers does, however quick its runs are.
    for (int click = 0; click < 4 * platform::web::QuickEvents::kRunsToTrust; ++click) {
        ASSERT_EQ(browser.Click("btnThreadOnWorkers"), 200);
        EXPECT_EQ(ResultText(browser.Page()), "ran on page-worker");
    }
    // The answers are the page's, whichever thread rendered them.
    ASSERT_EQ(browser.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "typed"}}), 200);
    EXPECT_NE(ResultText(browser.Page()).find("text=typed;"), std::string::npos);
}

// A page shown again (the address a post leads to, a reload) whose renders have been quick is
// rendered on the connection's I/O thread; once a render waits, the next ones go to workers.
TEST(SessionServer, QuickRendersRunWhereTheirRequestArrivesAndWaitingOnesOnWorkers) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    ASSERT_EQ(browser.Click("btnThread", "", {}, DemoBrowser::Answer::AsSent), 303);
    const std::string view = browser.LastHeader("Location");
    ASSERT_EQ(browser.Load(view), 200);
    EXPECT_EQ(server.Controller().LastRenderThread(), "page-worker");  // a page not yet seen
    // A busy machine can make a render wait now and then, which starts the count again.
    std::string renderedOn = "page-worker";
    for (int load = 0; load < 200 && renderedOn == "page-worker"; ++load) {
        ASSERT_EQ(browser.Load(view), 200);
        renderedOn = server.Controller().LastRenderThread();
    }
    EXPECT_NE(renderedOn, "page-worker");
    EXPECT_FALSE(renderedOn.empty());
    // The page rendered there is the page, with the view's state.
    EXPECT_NE(browser.Page().find("Welcome, bob"), std::string::npos);
    EXPECT_NE(browser.Page().find("ran on "), std::string::npos);
    server.Controller().slowRenders = true;
    ASSERT_EQ(browser.Load(view), 200);  // may still run there once, and shows itself slow
    for (int load = 0; load < 20; ++load) {
        ASSERT_EQ(browser.Load(view), 200);
        EXPECT_EQ(server.Controller().LastRenderThread(), "page-worker");
    }
    // A post is still answered with its page, whichever thread renders it.
    server.Controller().slowRenders = false;
    ASSERT_EQ(browser.Click("RegionInputs.btnApply", "", {{"RegionInputs.eText", "typed"}}), 200);
    EXPECT_NE(ResultText(browser.Page()).find("text=typed;"), std::string::npos);
}

// A session ended by a page rendered on an I/O thread is closed without waiting for another
// request: its close hook runs (on a worker) and its browser is shown the ending.
TEST(SessionServer, ASessionEndedByAQuickRenderIsClosedAtOnce) {
    DemoServer server;
    DemoBrowser admin(server.Port());
    SignIn(admin);
    ASSERT_EQ(admin.Click("btnThread", "", {}, DemoBrowser::Answer::AsSent), 303);
    const std::string view = admin.LastHeader("Location");
    // A busy machine can send a render to a worker now and then; the ending must come from
    // one rendered on an I/O thread.
    for (int attempt = 0; attempt < 50; ++attempt) {
        DemoBrowser other(server.Port());
        SignIn(other, "ann");
        std::string renderedOn = "page-worker";
        for (int load = 0; load < 200 && renderedOn == "page-worker"; ++load) {
            ASSERT_EQ(admin.Load(view), 200);
            renderedOn = server.Controller().LastRenderThread();
        }
        server.Controller().endOthersOnRender = true;
        ASSERT_EQ(admin.Load(view), 200);
        if (server.Controller().LastRenderThread() == "page-worker")
            continue;
        const std::string closed = "close " + SessionId(other);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!LogHas(server.Controller(), closed) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(LogHas(server.Controller(), closed));
        other.Click("tmrKeepAlive");
        EXPECT_NE(other.Page().find("session terminated"), std::string::npos);
        return;
    }
    FAIL() << "no render ran on an I/O thread";
}

TEST(SessionServer, IdleSessionExpiresOnItsNextRequest) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    server.Clock().Advance(std::chrono::minutes(19));
    browser.Click("tmrKeepAlive");
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    server.Clock().Advance(std::chrono::minutes(19));
    browser.Click("tmrKeepAlive");
    EXPECT_EQ(ResultText(browser.Page()), "timer 2");  // each request restarts the idle time
    server.Clock().Advance(std::chrono::minutes(20));
    browser.Click("tmrKeepAlive");
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(browser)));
    EXPECT_TRUE(server.Controller().closeSawCurrent);
    // An expired id never becomes a new session.
    browser.Click("tmrKeepAlive");
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 0u);
}

TEST(SessionServer, SweeperClosesIdleSessionsWithTheSessionCurrent) {
    DemoServer server;
    DemoBrowser idle(server.Port()), busy(server.Port());
    SignIn(idle);
    SignIn(busy, "ann");
    server.Clock().Advance(std::chrono::minutes(15));
    busy.Click("tmrKeepAlive");
    server.Clock().Advance(std::chrono::minutes(6));
    server.Server().SweepNow();
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(idle)));
    EXPECT_FALSE(LogHas(server.Controller(), "close " + SessionId(busy)));
    EXPECT_TRUE(server.Controller().closeSawCurrent);
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 1u);
    idle.Click("tmrKeepAlive");
    EXPECT_NE(idle.Page().find("expired"), std::string::npos);
}

TEST(SessionServer, RequestsOfOneSessionRunOneAtATime) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    const std::string cookie = browser.SessionCookie();
    std::thread held([&] { browser.Click("btnHold"); });
    while (!server.Controller().holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A file request of the same session waits for the running event.
    std::atomic<bool> fileDone{false};
    std::thread file([&] {
        EXPECT_EQ(RawGet(server.Port(), "/files/$gen1.htm", cookie).status, 200);
        fileDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fileDone);
    // Another session is not held up.
    DemoBrowser other(server.Port());
    EXPECT_EQ(other.Start(), 200);
    server.Controller().Release();
    held.join();
    file.join();
    EXPECT_EQ(ResultText(browser.Page()), "held");
    EXPECT_FALSE(server.Controller().overlapped);
}

TEST(SessionServer, TerminateWithMessageShowsItAndCloses) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    EXPECT_EQ(browser.Click("btnEnd"), 200);
    EXPECT_NE(browser.Page().find("Goodbye &lt;friend&gt;"), std::string::npos);
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(browser)));
    browser.Click("btnEnd");
    EXPECT_NE(browser.Page().find("expired"), std::string::npos);
}

TEST(SessionServer, TerminateWithRedirectSendsTheBrowserOn) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    EXPECT_EQ(browser.Click("btnRedirect"), 303);
    EXPECT_EQ(browser.LastHeader("Location"), "/files/logout.htm");
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(browser)));
}

TEST(SessionServer, EndingAnotherSessionClosesItAndTellsItsBrowser) {
    DemoServer server;
    DemoBrowser admin(server.Port()), user(server.Port());
    SignIn(admin, "admin");
    SignIn(user, "user");
    EXPECT_EQ(admin.Click("btnEndOthers"), 200);
    // Closed once the admin's request finished, outside its locks.
    EXPECT_TRUE(LogHas(server.Controller(), "close " + SessionId(user)));
    EXPECT_FALSE(LogHas(server.Controller(), "close " + SessionId(admin)));
    user.Click("tmrKeepAlive");
    EXPECT_NE(user.Page().find("session terminated"), std::string::npos);
    user.Click("tmrKeepAlive");
    EXPECT_NE(user.Page().find("expired"), std::string::npos);
    EXPECT_TRUE(server.Controller().closeSawCurrent);
}

TEST(SessionServer, EventHandlerExceptionShowsThePageWithAnAlert) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_EQ(browser.Click("bbThrow"), 200);
    EXPECT_NE(browser.Page().find("alert('Broken \\u003chandler\\u003e \\u0022quoted\\u0022 "
                                  "\\u0027text\\u0027')"),
              std::string::npos);
    EXPECT_EQ(browser.Page().find("<handler>"), std::string::npos);
    EXPECT_NE(browser.Page().find("RegionLogin.eUsername"), std::string::npos);
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 1u);
}

TEST(SessionServer, RefusedAddressGoesThroughTheNewSessionHandler) {
    DemoServer server;
    server.Controller().Refuse("127.0.0.1");
    DemoBrowser browser(server.Port());
    EXPECT_EQ(browser.Start(), 200);
    EXPECT_NE(browser.Page().find("Access denied for 127.0.0.1"), std::string::npos);
    const auto log = server.Controller().Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "new 127.0.0.1");
    EXPECT_EQ(log[1].substr(0, 6), "close ");
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "");  // an ended session needs no cookie
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 0u);
    // Every other request is refused before anything is served.
    const RawReply file = RawGet(server.Port(), "/files/help.htm");
    EXPECT_EQ(file.status, 403);
    EXPECT_NE(file.body.find("Access denied for 127.0.0.1"), std::string::npos);
    EXPECT_EQ(browser.Click("RegionLogin.bbSignIn"), 403);
}

TEST(SessionServer, UnsupportedBrowserGetsNoSession) {
    DemoServer server;
    DemoBrowser browser(server.Port(), "curl/8.0", "*/*");
    EXPECT_EQ(browser.Start(), 200);
    EXPECT_NE(browser.Page().find("not supported"), std::string::npos);
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "");
    EXPECT_FALSE(LogHas(server.Controller(), "new 127.0.0.1"));
}

TEST(SessionServer, WapBrowserGetsADeckAndPostsBack) {
    DemoServer server;
    DemoBrowser phone(server.Port(), "Nokia6230/2.0 (04.44) Profile/MIDP-2.0",
                      "text/vnd.wap.wml, image/vnd.wap.wbmp");
    ASSERT_EQ(phone.Start(), 200);
    EXPECT_EQ(phone.LastHeader("Content-Type"), "text/vnd.wap.wml");
    const std::string& deck = phone.Page();
    EXPECT_NE(deck.find("<wml><card id=\"main\" title=\"Demo $$WAP\">"), std::string::npos);
    EXPECT_NE(deck.find("Demo &amp; co<br/>"), std::string::npos);
    EXPECT_NE(deck.find("<input name=\"IWEditWAP1\" type=\"text\" value=\"name$$1\"/>"), std::string::npos);
    EXPECT_NE(deck.find("<postfield name=\"IWEditWAP2\" value=\"$(IWEditWAP2)\"/>"), std::string::npos);
    EXPECT_NE(deck.find("<postfield name=\"_event\" value=\"IWButtonWAP1\"/>"), std::string::npos);
    ASSERT_EQ(phone.Token().size(), 32u);
    // A deck is answered in place: WAP has no history of pages to go back to.
    EXPECT_EQ(phone.Click("IWButtonWAP1", "", {{"IWEditWAP1", "ann"}}, DemoBrowser::Answer::AsSent), 200);
    EXPECT_NE(phone.Page().find("value=\"ann\""), std::string::npos);
}

// A full connection table needs descriptors beyond its 1,000 to take a newcomer in place of a
// waiting connection: the usual soft limit of 1,024 would leave none.
TEST(SessionServer, AListenerRaisesTheOpenFileLimitToTheHardLimit) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= 1024)
        GTEST_SKIP() << "the hard limit is " << limit.rlim_max;
    rlimit lowered = limit;
    lowered.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    DemoServer server;
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, limit.rlim_max);
}

TEST(SessionServer, APostLeadsToItsPagesOwnAddressWhichShowsThatPageAgainAndRunsNothing) {
    DemoServer server;
    DemoBrowser browser(server.Port());
    SignIn(browser);
    ASSERT_EQ(browser.Click("tmrKeepAlive", "", {}, DemoBrowser::Answer::AsSent), 303);
    const std::string work = browser.LastHeader("Location");
    EXPECT_TRUE(std::regex_match(work, std::regex(R"re(/\?v=[0-9a-f]{32})re"))) << work;
    EXPECT_EQ(browser.LastHeader("Cache-Control"), "no-store");
    EXPECT_EQ(browser.LastHeader("Set-Cookie"), "") << "the session stays in its cookie";
    ASSERT_EQ(browser.Load(work), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    // Loading it again, as a reload or Back does, runs nothing.
    ASSERT_EQ(browser.Load(work), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");

    // An earlier page's address makes that page the session's page again.
    ASSERT_EQ(browser.Click("btnSecond"), 200);
    const std::string second = browser.LastView();
    ASSERT_NE(browser.Page().find("Second page"), std::string::npos);
    ASSERT_EQ(browser.Load(work), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    ASSERT_EQ(browser.Start(), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1") << "GET / shows the page the address brought back";
    ASSERT_EQ(browser.Load(second), 200);
    ASSERT_NE(browser.Page().find("Second page"), std::string::npos);

    // A page freed since, or an address the session never gave, shows the current page.
    ASSERT_EQ(browser.Click("btnBack"), 200);
    ASSERT_EQ(browser.Load(second), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    ASSERT_EQ(browser.Load("/?v=00000000000000000000000000000000"), 200);
    EXPECT_EQ(ResultText(browser.Page()), "timer 1");
    EXPECT_EQ(server.Server().Sessions().LiveCount(), 1u);

    // The address carries no session: without the cookie it starts a session of its own.
    DemoBrowser stranger(server.Port());
    ASSERT_EQ(stranger.Load(work), 200);
    EXPECT_EQ(stranger.Page().find("timer"), std::string::npos);
    EXPECT_NE(stranger.Page().find("RegionLogin"), std::string::npos);
}

} // namespace
} // namespace demo
