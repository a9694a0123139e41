// The framework's parts without HTTP: escaping, browser classification, static-file
// resolution, form tokens and event acceptance, and the session registry's time-outs.

#include "DemoServer.h"

#include "web/BrowserKind.h"
#include "web/ConnectionTable.h"
#include "web/DBNavigator.h"
#include "web/CurrentSession.h"
#include "web/HtmlAppender.h"
#include "web/HtmlEscape.h"
#include "web/Menu.h"
#include "web/PageTemplate.h"
#include "web/QuickEvents.h"
#include "web/RandomToken.h"
#include "web/SessionRegistry.h"
#include "web/StaticFiles.h"
#include "web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <set>
#include <thread>
#include <time.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace demo {
namespace {

using namespace platform::web;

TEST(HtmlEscape, EscapesMarkupQuotesAndScriptText) {
    EXPECT_EQ(EscapeHtml("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(EscapeJsString("a'b\"c\\</script>\n"),
              "a\\u0027b\\u0022c\\u005c\\u003c/script\\u003e\\u000a");
    EXPECT_EQ(SafeCssValue("red;background:url(x)\""), "redbackgroundurlx");
    EXPECT_EQ(SafeCssValue("#FF00aa"), "#FF00aa");
    EXPECT_EQ(PercentEncode("a b/ü?", true), "a%20b/%C3%BC%3F");
}

// Escaping as it is defined, one byte at a time.
std::string PlainlyEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Every byte, in texts of every length round the appender's blocks, written by each way of
// escaping onto text already there.
TEST(HtmlEscape, EveryWayOfEscapingWritesTheSameBytes) {
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        allBytes += static_cast<char>(c);
    const std::vector<std::string> texts = {"", "plain", "\"&'<>", allBytes, std::string(5000, '&'),
                                            std::string(4095, 'x') + "<", allBytes + allBytes + "'"};
    std::string appended = "head", expected = "head";
    {
        HtmlAppender html(appended);
        for (int round = 0; round < 20; ++round) {
            for (const auto& text : texts) {
                EXPECT_EQ(EscapeHtml(text), PlainlyEscaped(text));
                std::string onto = "x";
                AppendEscapedHtml(onto, text);
                EXPECT_EQ(onto, "x" + PlainlyEscaped(text));
                html.PutEscaped(text);
                html.Put(text);
                html.Put('|');
                html.PutNumber(static_cast<std::size_t>(round) * 1000003u);
                expected += PlainlyEscaped(text) + text + '|' + std::to_string(round * 1000003);
            }
        }
    }
    EXPECT_EQ(appended, expected);
    {
        HtmlAppender nothing(appended);  // an appender that writes nothing leaves the text as it was
    }
    EXPECT_EQ(appended, expected);
}

// Session ids and form tokens: 128 bits in hex, never the same twice, across threads and
// across a fork (a child must not hand out what its parent does).
TEST(RandomToken, TokensAreHexAndNeverRepeatAcrossThreadsOrAFork) {
    const auto wellFormed = [](const std::string& token) {
        return token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    std::vector<std::vector<std::string>> drawn(4);
    std::vector<std::thread> threads;
    for (auto& list : drawn)
        threads.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i)
                list.push_back(NewRandomToken());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> seen;
    for (const auto& list : drawn) {
        for (const auto& token : list) {
            EXPECT_TRUE(wellFormed(token)) << token;
            EXPECT_TRUE(seen.insert(token).second) << token;
        }
    }

    NewRandomToken();  // this thread holds random bytes that the child inherits
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string token = NewRandomToken();
        const bool written = ::write(pipe[1], token.data(), token.size()) == static_cast<ssize_t>(token.size());
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    const std::string parents = NewRandomToken();
    char childs[32];
    std::size_t read = 0;
    while (read < sizeof childs) {
        const ssize_t got = ::read(pipe[0], childs + read, sizeof childs - read);
        if (got <= 0)
            break;
        read += static_cast<std::size_t>(got);
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(read, sizeof childs);
    EXPECT_TRUE(wellFormed(std::string(childs, sizeof childs)));
    EXPECT_NE(std::string(childs, sizeof childs), parents);
    EXPECT_FALSE(seen.contains(std::string(childs, sizeof childs)));
}

TEST(CookieValue, FindsTheNamedCookieOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"sid=abc", "abc"},        {"a=1; sid=xyz", "xyz"}, {"a=1;sid=q;b=2", "q"}, {"   sid=s", "s"},
        {"sids=1; sid=2", "2"},    {"xsid=1", ""},          {"sid=", ""},           {"sid", ""},
        {"", ""},                  {"; ;", ""},             {"sid=a=b", "a=b"},     {"sid=1; sid=2", "1"},
    };
    for (const auto& [header, value] : cases)
        EXPECT_EQ(CookieValue(header, "sid"), value) << header;
}

TEST(BrowserKind, ClassifiesFromUserAgentAndAccept) {
    struct Case {
        const char* agent;
        const char* accept;
        BrowserKind kind;
    };
    const std::vector<Case> cases = {
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "*/*", BrowserKind::InternetExplorer},
        {"Mozilla/5.0 (Windows NT 10.0; Trident/7.0; rv:11.0) like Gecko", "*/*", BrowserKind::InternetExplorer},
        {"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.0.2) Gecko/20030208 Netscape/7.02", "*/*", BrowserKind::Netscape},
        {"Mozilla/5.0 (Windows; U; Win98; en-US; rv:0.9.4) Gecko/20011019 Netscape6/6.2", "*/*", BrowserKind::Netscape},
        {"Opera/7.23 (Windows NT 5.1; U) [en]", "*/*", BrowserKind::Opera},
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1) Opera 7.54 [en]", "*/*", BrowserKind::Opera},
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36 OPR/106.0", "*/*", BrowserKind::Opera},
        {"Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0", "text/html", BrowserKind::Gecko},
        {kChromeAgent, "text/html", BrowserKind::WebKit},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.2 Safari/605.1.15", "*/*", BrowserKind::WebKit},
        {"Nokia6230/2.0", "text/vnd.wap.wml, image/vnd.wap.wbmp", BrowserKind::Wap},
        {"Nokia6230/2.0", "text/html;q=0.5, text/vnd.wap.wml", BrowserKind::Wap},
        {kChromeAgent, "text/html, text/vnd.wap.wml;q=0.5", BrowserKind::WebKit},
        {"curl/8.5.0", "*/*", BrowserKind::Unsupported},
        {"Googlebot/2.1 (+http://www.google.com/bot.html)", "*/*", BrowserKind::Unsupported},
        {"", "", BrowserKind::Unsupported},
        {"Mozilla/5.0 (rv:1.0) Gecko/20100101", "*/*", BrowserKind::Unsupported},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyBrowser(c.agent, c.accept), c.kind) << c.agent << " | " << c.accept;
}

TEST(StaticFiles, OpensInsideTheFolderOnly) {
    testsupport::TempFolder folder;
    WriteDemoFiles(folder);
    platform::files::NoCaseFolderIndex names;
    const auto files = folder / "Files";
    auto resolved = OpenStaticFile(files, "/FILES/pics/ARROW.gif", names);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->relativeName, "Pics/Arrow.GIF");
    EXPECT_TRUE(OpenStaticFile(files, "/files/sub\\inner.txt", names));
    for (const char* path : {"/files/../secret.txt", "/files/sub/../../secret.txt", "/files/..\\secret.txt",
                             "/files/link.txt", "/files/C:\\secret.txt", "/files/sub", "/other/help.htm"}) {
        EXPECT_FALSE(OpenStaticFile(files, path, names)) << path;
    }
    EXPECT_FALSE(OpenStaticFile(files, std::string_view("/files/help.htm\0.gif", 21), names));
    // A link that stays inside is followed, and the file is known by its target's name.
    std::filesystem::create_symlink("help.htm", files / "alias.htm");
    auto alias = OpenStaticFile(files, "/files/alias.htm", names);
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->relativeName, "help.htm");
    // A folder linked from outside leads nowhere, whatever the case of the name.
    std::filesystem::create_directory_symlink(folder.path(), files / "up");
    for (const char* path : {"/files/up/secret.txt", "/files/UP/Secret.TXT"})
        EXPECT_FALSE(OpenStaticFile(files, path, names)) << path;
}

TEST(StaticFiles, OpenedFileIsTheNamedOneWithItsSize) {
    testsupport::TempFolder folder;
    WriteDemoFiles(folder);
    platform::files::NoCaseFolderIndex names;
    // Also through a program folder that is itself reached by a link.
    std::filesystem::create_directory_symlink(folder / "Files", folder / "linked");
    for (const auto& files : {folder / "Files", folder / "linked"}) {
        for (const char* path : {"/files/sub/inner.txt", "/files//sub/./inner.txt", "/Files/SUB/Inner.TXT"}) {
            auto file = OpenStaticFile(files, path, names);
            ASSERT_TRUE(file) << files << path;
            EXPECT_EQ(file->relativeName, "sub/inner.txt") << path;
            EXPECT_EQ(file->size, 10u) << path;
            char bytes[16] = {};
            EXPECT_EQ(::pread(file->file.get(), bytes, sizeof bytes, 0), 10) << path;
            EXPECT_STREQ(bytes, "inner text") << path;
        }
        EXPECT_FALSE(OpenStaticFile(files, "/files/link.txt", names));  // leads outside
    }
}

TEST(StaticFiles, PipeInPlaceOfAFileIsRefusedWithoutWaiting) {
    testsupport::TempFolder folder;
    WriteDemoFiles(folder);
    platform::files::NoCaseFolderIndex names;
    ASSERT_EQ(::mkfifo((folder / "Files" / "pipe.htm").c_str(), 0600), 0);
    EXPECT_FALSE(OpenStaticFile(folder / "Files", "/files/pipe.htm", names));
    EXPECT_FALSE(OpenStaticFile(folder / "Files", "/files/PIPE.htm", names));
}

TEST(QuickEvents, AKindIsTrustedAfterQuickRunsInARowAndLosesItAtOnce) {
    QuickEvents events;
    EXPECT_FALSE(events.IsQuick("Page\nbtnGo"));
    for (int run = 1; run < QuickEvents::kRunsToTrust; ++run)
        events.Record("Page\nbtnGo", true);
    EXPECT_FALSE(events.IsQuick("Page\nbtnGo"));
    events.Record("Page\nbtnGo", true);
    EXPECT_TRUE(events.IsQuick("Page\nbtnGo"));
    EXPECT_FALSE(events.IsQuick("Other\nbtnGo"));
    events.Record("Page\nbtnGo", false);
    EXPECT_FALSE(events.IsQuick("Page\nbtnGo"));
    for (int run = 1; run < QuickEvents::kRunsToTrust; ++run)
        events.Record("Page\nbtnGo", true);
    EXPECT_FALSE(events.IsQuick("Page\nbtnGo"));
}

TEST(QuickEvents, AnExcludedKindIsNeverQuickAgain) {
    QuickEvents events;
    for (int run = 0; run < QuickEvents::kRunsToTrust; ++run)
        events.Record("Page\nbtnSignIn", true);
    events.Exclude("Page\nbtnSignIn");
    events.Exclude("Page\nbtnSignOut");  // never run before
    for (int run = 0; run < 2 * QuickEvents::kRunsToTrust; ++run) {
        events.Record("Page\nbtnSignIn", true);
        events.Record("Page\nbtnSignOut", true);
    }
    EXPECT_FALSE(events.IsQuick("Page\nbtnSignIn"));
    EXPECT_FALSE(events.IsQuick("Page\nbtnSignOut"));
}

TEST(QuickEvents, AnExcludedItemLeavesTheOtherItemsOfItsKindQuick) {
    QuickEvents events;
    const std::string menu = "Page\nmenu";
    for (int run = 0; run < QuickEvents::kRunsToTrust; ++run)
        events.Record(menu, true);
    events.Exclude(menu, "3");  // Sign Out ended a session once
    for (int run = 0; run < 2 * QuickEvents::kRunsToTrust; ++run)
        events.Record(menu, true);
    EXPECT_FALSE(events.IsQuick(menu, "3"));
    EXPECT_TRUE(events.IsQuick(menu, "0"));
    EXPECT_TRUE(events.IsQuick(menu, "2"));
}

TEST(QuickEvents, OnlyTheMenuItemsMarkedSoStayOnTheWorkers) {
    Menu menu("menu");
    menu.Add("miOpen", "Open");
    auto& hidden = menu.Add("miHidden", "Hidden");
    hidden.SetVisible(false);
    hidden.SetStaysOnWorkers(true);
    menu.Add("miSignOut", "Sign Out").SetStaysOnWorkers(true);
    RenderContext context;
    menu.Render(context, Placement::Absolute);
    const auto meanings = context.TakeMeanings();
    const RenderedMeaning* shown = meanings.at("menu").get();
    // The posted index counts the rendered items only: the hidden one takes none.
    EXPECT_FALSE(menu.StaysOnWorkersFrom("0", shown));
    EXPECT_TRUE(menu.StaysOnWorkersFrom("1", shown));
    for (const char* argument : {"2", "", "x", "-1"})
        EXPECT_FALSE(menu.StaysOnWorkersFrom(argument, shown)) << argument;
    EXPECT_FALSE(menu.StaysOnWorkersFrom("1", nullptr)) << "no render, no item";
    menu.SetStaysOnWorkers(true);  // the whole menu
    EXPECT_TRUE(menu.StaysOnWorkersFrom("0", shown));
}

TEST(QuickEvents, ARunThatSleptOrSpunIsNotQuick) {
    {
        const EventMeter meter;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(meter.Quick(QuickEvents::kCpuLimit));
    }
    {
        const auto threadCpu = [] {
            timespec cpu{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
            return std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec);
        };
        const EventMeter meter;
        // Spins for CPU time, which a busy machine cannot shorten.
        const auto until = threadCpu() + 4 * QuickEvents::kCpuLimit;
        while (threadCpu() < until) {
        }
        EXPECT_FALSE(meter.Quick(QuickEvents::kCpuLimit));
    }
}

// A moment off the CPU (a lock another thread held briefly) leaves a run quick; a busy
// machine may stretch any one such wait, so one of several tries must show it.
TEST(QuickEvents, AMomentsWaitLeavesARunQuick) {
    bool quick = false;
    for (int attempt = 0; attempt < 50 && !quick; ++attempt) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_THREAD, &before);
        const EventMeter meter;
        std::this_thread::sleep_for(std::chrono::microseconds(1));
        quick = meter.Quick(QuickEvents::kCpuLimit);
        ::getrusage(RUSAGE_THREAD, &after);
        if (after.ru_nvcsw == before.ru_nvcsw)
            quick = false;  // it did not sleep after all: no proof
    }
    EXPECT_TRUE(quick);
}

TEST(PageTemplate, PlaceholdersAndLoading) {
    EXPECT_EQ(FillPlaceholders("a{{x}}b{{ y }}c{{unclosed",
                               [](const std::string& name) { return "[" + name + "]"; }),
              "a[x]b[y]c{{unclosed");
    testsupport::TempFolder folder;
    folder.Write("Templates/Login.HTM", "<p>{{eUser}}</p>");
    EXPECT_EQ(LoadPageTemplate(folder / "Templates", "login.htm"), "<p>{{eUser}}</p>");
    EXPECT_FALSE(LoadPageTemplate(folder / "Templates", "../Templates/login.htm"));
    EXPECT_FALSE(LoadPageTemplate(folder / "Templates", "missing.htm"));
}

TEST(GridCells, AFreedControlLeavesItsCellAndAFreedGridReleasesItsControls) {
    DemoSignInForm form;  // any form: a container to own the parts
    auto& grid = form.Add<Grid>("grid");
    grid.SetColumnCount(1);
    grid.SetRowCount(2);
    auto& picture = form.Add<Image>("picture");
    auto& other = form.Add<Image>("other");
    grid.SetCellControl(0, 0, &picture);
    grid.SetCellControl(1, 0, &other);
    EXPECT_TRUE(picture.HostedInCell());
    form.Remove(picture);
    EXPECT_EQ(grid.Cell(0, 0).control, nullptr);
    grid.SetRowCount(1);  // the row with `other` goes: it is shown by its container again
    EXPECT_FALSE(other.HostedInCell());
    grid.SetCellControl(0, 0, &other);
    form.Remove(grid);
    EXPECT_FALSE(other.HostedInCell());
}

TEST(TreeItems, TopLevelItemsHaveNoParentAndChildrenDo) {
    TreeView tree("tree");
    auto& top = tree.Add("", "Playlists");
    auto& child = top.Add("", "mine.pls");
    EXPECT_EQ(top.Parent(), nullptr);
    EXPECT_EQ(child.Parent(), &top);
}

TEST(PageTemplate, PlacesComponentsOfFramesByPath) {
    testsupport::TempFolder folder;
    folder.Write("Templates/page.htm", "<div>{{framMenu1.lblTitle}}</div><p>{{lblOwn}}</p>");
    Form form("page");
    form.SetTemplateFile("page.htm");
    auto& frame = form.Add<Frame>("framMenu1");
    frame.Add<Label>("lblTitle").SetCaption("in the frame");
    frame.Add<Label>("lblOther").SetCaption("left out");
    form.Add<Label>("lblOwn").SetCaption("own <label>");
    const std::string page = form.RenderPage(folder / "Templates", "").body;
    EXPECT_NE(page.find("<div><span id=\"framMenu1.lblTitle\" style=\"position:relative;\">in the frame</span></div>"),
              std::string::npos);
    EXPECT_NE(page.find("own &lt;label&gt;"), std::string::npos);
    EXPECT_EQ(page.find("left out"), std::string::npos);
}

class NoCloser : public SessionCloser {
public:
    void RequestClose(const std::string&) override {}
};

// A session with its data object, ready before any form of it is made.
struct SessionWithData {
    SessionWithData() { session.SetData(std::make_unique<DemoSessionData>()); }

    NoCloser closer;
    Session session{"id", {}, {}, closer};
};

// A work form of a session of its own, current while the test runs.
class FormPostback : public ::testing::Test, protected SessionWithData {
protected:
    CurrentSessionScope current{&session};
    DemoWorkForm form;
};

TEST_F(FormPostback, TokenInputsAndActiveComponents) {
    EXPECT_EQ(form.ApplyPostback({{"_token", ""}, {"_event", "RegionInputs.btnApply"}}),
              Form::PostResult::Stale);
    form.RenderPage({}, "");
    const std::string token = form.Token();
    // A component hidden after the render was rendered visible: its event is still accepted,
    // but one that was not rendered is not, even if it is visible now.
    form.lblResult->SetCaption("");
    form.FindByPath("RegionInputs.btnHidden")->SetVisible(true);
    EXPECT_EQ(form.ApplyPostback({{"_token", token}, {"_event", "RegionInputs.btnHidden"},
                                  {"RegionInputs.eText", "v"}}),
              Form::PostResult::Accepted);
    EXPECT_EQ(form.lblResult->Caption(), "");
    EXPECT_EQ(form.eText->Text(), "v");
    form.RenderPage({}, "");
    form.ApplyPostback({{"_token", form.Token()}, {"_event", "RegionInputs.btnHidden"}});
    EXPECT_EQ(form.lblResult->Caption(), "hidden fired");
}

// Two tabs hold two renders of one page: each token is good for one post, whichever render is
// newer, and a token from a render long since followed by many others is not.
TEST_F(FormPostback, TokensOfRecentRendersServeOnceEach) {
    const auto post = [&](const std::string& token, const std::string& text) {
        return form.ApplyPostback({{"_token", token}, {"_event", "RegionInputs.btnApply"}, {"RegionInputs.eText", text}});
    };
    form.RenderPage({}, "");
    const std::string older = form.Token();
    form.RenderPage({}, "");
    const std::string newer = form.Token();
    EXPECT_TRUE(form.HoldsToken(older));
    EXPECT_EQ(post(older, "older"), Form::PostResult::Accepted);
    EXPECT_EQ(form.eText->Text(), "older");
    EXPECT_FALSE(form.HoldsToken(older));
    EXPECT_EQ(post(older, "again"), Form::PostResult::Stale);
    EXPECT_EQ(post(newer, "newer"), Form::PostResult::Accepted);
    EXPECT_EQ(form.eText->Text(), "newer");
    EXPECT_EQ(post(newer, "again"), Form::PostResult::Stale);

    form.RenderPage({}, "");
    const std::string forgotten = form.Token();
    for (int render = 0; render < 100; ++render)
        form.RenderPage({}, "");
    EXPECT_EQ(post(forgotten, "late"), Form::PostResult::Stale);
    EXPECT_EQ(form.eText->Text(), "newer");
}

// Each render decides for its own token which components may fire.
TEST_F(FormPostback, AnEventCountsOnlyIfTheTokensRenderShowedItsComponent) {
    form.RenderPage({}, "");
    const std::string hiddenThen = form.Token();
    form.FindByPath("RegionInputs.btnHidden")->SetVisible(true);
    form.RenderPage({}, "");
    const std::string shownThen = form.Token();
    const PostedFields fromHidden{{"_token", hiddenThen}, {"_event", "RegionInputs.btnHidden"}};
    const PostedFields fromShown{{"_token", shownThen}, {"_event", "RegionInputs.btnHidden"}};
    EXPECT_FALSE(form.PostFiresEvent(fromHidden));
    EXPECT_TRUE(form.PostFiresEvent(fromShown));
    form.lblResult->SetCaption("");
    form.ApplyPostback(fromHidden);
    EXPECT_EQ(form.lblResult->Caption(), "");
    form.ApplyPostback(fromShown);
    EXPECT_EQ(form.lblResult->Caption(), "hidden fired");
    EXPECT_FALSE(form.HoldsToken(shownThen));
}

TEST(DBNavigator, ACheckBeforeTheActionCanRefuseIt) {
    platform::data::Dataset people;
    people.CreateDataSet({platform::data::FieldDef::String("Name", 20)});
    DBNavigator navigator("nav");
    navigator.SetDataset(&people);
    std::vector<NavButton> after;
    navigator.BeforeAction = [&](NavButton button) {
        if (button == NavButton::Post && people.FieldByName("Name").AsString().empty())
            throw std::runtime_error("a name, please");
    };
    navigator.AfterAction = [&](NavButton button) { after.push_back(button); };
    navigator.Fire("4");  // Insert
    EXPECT_THROW(navigator.Fire("7"), std::runtime_error);
    EXPECT_EQ(people.CurrentState(), platform::data::Dataset::State::Insert);
    people.FieldByName("Name").SetString("Ada");
    navigator.Fire("7");
    EXPECT_EQ(people.RecordCount(), 1);
    EXPECT_EQ(after, (std::vector<NavButton>{NavButton::Insert, NavButton::Post}));
}

TEST(SessionRegistry, CapTimeoutPendingCloseAndEndings) {
    FakeClock clock;
    std::vector<std::string> closed;
    SessionRegistry registry(clock, 2, [&](Session& session) {
        EXPECT_EQ(CurrentSession(), &session);
        closed.push_back(session.Id());
    });
    registry.SetIdleTimeout(std::chrono::minutes(20));
    auto a = registry.Create({});
    auto b = registry.Create({});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->Id(), b->Id());
    a->SignIn({});
    b->SignIn({});
    EXPECT_FALSE(registry.Create({}));  // full of signed-in sessions

    // Ended from elsewhere: closed by ClosePending; the ending is shown once.
    b->Terminate("bye");
    EXPECT_TRUE(closed.empty());
    registry.ClosePending();
    ASSERT_EQ(closed.size(), 1u);
    auto found = registry.Lookup(b->Id());
    EXPECT_FALSE(found.live);
    ASSERT_TRUE(found.ending);
    EXPECT_EQ(found.ending->message, "bye");
    EXPECT_FALSE(registry.Lookup(b->Id()).ending);

    // A busy session is not swept; an idle one is.
    clock.Advance(std::chrono::minutes(21));
    {
        std::lock_guard busy(a->RequestMutex());
        registry.SweepExpired();
        EXPECT_EQ(registry.LiveCount(), 1u);
    }
    registry.SweepExpired();
    EXPECT_EQ(registry.LiveCount(), 0u);
    EXPECT_EQ(closed.size(), 2u);
}

TEST(SessionRegistry, OneAddressHoldsAtMostItsShareOfSessionsNotSignedIn) {
    FakeClock clock;
    std::vector<std::string> closed;
    SessionRegistry registry(clock, 1000, [&](Session& session) { closed.push_back(session.Id()); });
    std::vector<std::shared_ptr<Session>> mine;
    for (std::size_t i = 0; i < kMaxUnsignedSessionsPerAddress; ++i)
        mine.push_back(registry.Create({"10.0.0.1"}));
    mine.front()->SignIn({});  // signed in: no longer counts, never ends for room
    auto more = registry.Create({"10.0.0.1"});
    ASSERT_TRUE(more);
    EXPECT_TRUE(closed.empty());
    auto another = registry.Create({"10.0.0.1"});
    ASSERT_TRUE(another);
    // The address's oldest session that never signed in made room; the signed-in one stays.
    ASSERT_EQ(closed, std::vector<std::string>{mine[1]->Id()});
    EXPECT_TRUE(registry.FindLive(mine[0]->Id()));
    EXPECT_EQ(registry.LiveCount(), kMaxUnsignedSessionsPerAddress + 1);
    // Other addresses are not affected.
    EXPECT_TRUE(registry.Create({"10.0.0.2"}));
    EXPECT_EQ(closed.size(), 1u);
}

TEST(SessionRegistry, AtTheLimitTheOldestSessionNeverSignedInMakesRoom) {
    FakeClock clock;
    std::vector<std::string> closed;
    SessionRegistry registry(clock, 3, [&](Session& session) { closed.push_back(session.Id()); });
    auto signedIn = registry.Create({"10.0.0.1"});
    auto oldest = registry.Create({"10.0.0.2"});
    auto busy = registry.Create({"10.0.0.3"});
    signedIn->SignIn({});
    auto newcomer = registry.Create({"10.0.0.4"});
    ASSERT_TRUE(newcomer);
    EXPECT_EQ(closed, std::vector<std::string>{oldest->Id()});

    // A session serving a request is passed over; the next oldest goes instead.
    {
        std::lock_guard serving(busy->RequestMutex());
        ASSERT_TRUE(registry.Create({"10.0.0.5"}));
        EXPECT_EQ(closed.back(), newcomer->Id());
    }
    // Only when every live session has signed in is there no room.
    for (const auto& id : {busy->Id()}) {
        auto found = registry.FindLive(id);
        ASSERT_TRUE(found);
        found->SignIn({});
    }
    auto last = registry.Create({"10.0.0.6"});  // the one from .5 goes
    ASSERT_TRUE(last);
    last->SignIn({});
    EXPECT_FALSE(registry.Create({"10.0.0.7"}));
    EXPECT_EQ(registry.LiveCount(), 3u);
    EXPECT_TRUE(registry.FindLive(signedIn->Id()));
}

TEST(SessionRegistry, AFullTableMakesRoomFromTheAddressesHoldingTheMost) {
    FakeClock clock;
    SessionRegistry registry(clock, 100, [](Session&) {});
    auto owner = registry.Create({"10.9.0.1"});
    // Forty addresses open sessions in turn, far more than the table holds.
    for (int round = 0; round < 50; ++round) {
        for (int address = 0; address < 40; ++address)
            ASSERT_TRUE(registry.Create({"10.1.0." + std::to_string(address)}));
    }
    EXPECT_EQ(registry.LiveCount(), 100u);
    // The one sign-in form of another address was never what made room.
    EXPECT_TRUE(registry.FindLive(owner->Id()));
    // Once the flood holds as many as any, an address gives up its own oldest.
    auto mine = registry.Create({"10.1.0.7"});
    EXPECT_TRUE(registry.FindLive(mine->Id()));
    EXPECT_TRUE(registry.FindLive(owner->Id()));
    // Where every address holds one, the oldest one goes.
    SessionRegistry lone(clock, 3, [](Session&) {});
    auto first = lone.Create({"10.0.0.1"});
    auto second = lone.Create({"10.0.0.2"});
    auto third = lone.Create({"10.0.0.3"});
    ASSERT_TRUE(lone.Create({"10.0.0.4"}));
    EXPECT_FALSE(lone.FindLive(first->Id()));
    EXPECT_TRUE(lone.FindLive(second->Id()));
}

// ---- connection table

// A connection of the table without a socket: cutting it shows as no longer waiting.
struct FakeConnection : HeadDeadline::Watched {
    FakeConnection() : Watched(-1) { AwaitHead(); }
    bool WasCut() const { return WaitingSince() == 0; }
};

TEST(ConnectionTable, AFullTableTakesANewcomerInPlaceOfTheLongestWaitingOfTheAddressHoldingMost) {
    ConnectionTable table(10);
    std::deque<FakeConnection> many, some, newcomers;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(table.Admit(many.emplace_back(), "10.0.0.1"));
    many[0].HeadArrived();  // its request is being served: never cut, though it is the oldest
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(table.Admit(some.emplace_back(), "10.0.0.2"));
    ASSERT_EQ(table.Size(), 10u);

    EXPECT_TRUE(table.Admit(newcomers.emplace_back(), "10.0.0.3"));
    EXPECT_TRUE(many[1].WasCut());
    for (std::size_t i = 2; i < many.size(); ++i)
        EXPECT_FALSE(many[i].WasCut()) << i;
    EXPECT_EQ(table.Size(), 10u);
    // The cut one's address comes back: it holds 5 and the most holds 5, so it waits its turn.
    EXPECT_FALSE(table.Admit(newcomers.emplace_back(), "10.0.0.1"));
    table.Remove(many[1]);  // closing, already out: ignored
    EXPECT_EQ(table.Size(), 10u);
    // Another newcomer: the address holding the most still gives one up.
    EXPECT_TRUE(table.Admit(newcomers.emplace_back(), "10.0.0.4"));
    EXPECT_TRUE(many[2].WasCut());
    // A closed connection makes room for anyone.
    table.Remove(some[0]);
    EXPECT_TRUE(table.Admit(newcomers.emplace_back(), "10.0.0.1"));
}

} // namespace
} // namespace demo
