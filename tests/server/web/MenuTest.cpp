// The menu bar: items by the user's rights, forged events that reach nothing, pages found
// again, colour themes, help, sign-out and the keep-alive post.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "data/IniFile.h"

using namespace sessiontest;

namespace {

// Captions that every signed-in user gets, whatever their rights. TheSkinsMenuListsTheSkinsOnly
// uses them to pick out the skin items.
const std::vector<std::string> kAlways = {"Setup", "Help", "Home", "About", "Sign Out"};

struct VisibilityCase {
    std::set<std::string> access;
    std::vector<std::string> items;  // in the order of the bar, without the skins
};

class MenuVisibility : public WebSessionTest, public ::testing::WithParamInterface<VisibilityCase> {};

// Drops the two skin captions, which appear for every user, so that each case lists only the items
// that depend on access.
std::vector<std::string> WithoutSkins(std::vector<std::string> captions) {
    captions.erase(std::remove_if(captions.begin(), captions.end(),
                                  [](const std::string& c) { return c == "Daylight" || c == "Night"; }),
                   captions.end());
    return captions;
}

TEST_P(MenuVisibility, ShowsThePagesTheUserMayOpen) {
    Start({{.name = "dave", .password = "pw", .access = GetParam().access}});
    auto browser = SignedIn("dave", "pw");
    EXPECT_EQ(WithoutSkins(browser->MenuCaptions()), GetParam().items);
}

// DocAccess alone adds no item. With every right, the items that depend on rights stand in the
// order shown, between "Setup" and "Help" and after it.
INSTANTIATE_TEST_SUITE_P(Table, MenuVisibility, ::testing::Values(
    VisibilityCase{{"CameraAccess"}, {"Camera", "Setup", "Help", "Home", "About", "Sign Out"}},
    VisibilityCase{{"DocAccess"}, {"Setup", "Help", "Home", "About", "Sign Out"}},
    VisibilityCase{{"AudioAccess", "VideoAccess", "ImageAccess", "DVDAccess", "TVAccess", "CameraAccess",
                    "DesktopAccess", "AdminAccess"},
                   {"Audio", "Video", "Images", "DVD/CD/SC", "TV Tuner", "Camera", "Setup", "Desktop",
                    "Admin", "Help", "Home", "About", "Sign Out"}}),
                         testsupport::NamedByIndex{});

TEST_F(WebSessionTest, ForgedMenuEventsReachNothing) {
    Start({{.name = "dave", .password = "pw", .access = {"CameraAccess"}}});
    auto browser = SignedIn("dave", "pw");
    const std::string before = browser->Page();
    // The arguments are an out-of-range index, a negative one, an exponent, a caption and a number
    // with a trailing space. After each of them the Camera page, marked by dbgCamera, must still
    // be shown.
    for (const std::string argument : {"99", "-1", "1e3", "Audio", "0 "}) {
        ASSERT_EQ(browser->Click(kMenuPath, argument), 200);
        EXPECT_TRUE(browser->Shows("dbgCamera")) << argument;
    }
    // An event of a component the page never rendered.
    ASSERT_EQ(browser->Click("RegionMain.framMenu1.IWRegion1.Audio1"), 200);
    EXPECT_TRUE(browser->Shows("dbgCamera"));
}

TEST_F(WebSessionTest, OpeningAPageAgainBringsBackTheSameOne) {
    Start({{.name = "dave", .password = "pw", .access = {"CameraAccess"}}});
    auto browser = SignedIn("dave", "pw");
    ASSERT_EQ(browser->Menu("Setup"), 200);
    // Picks the Desktop node so the settings page is left in a state that a freshly made page
    // would not be in.
    ASSERT_EQ(browser->Click("RegionMain.RegionLeft.IWTreeView1", "1"), 200);  // "Desktop"
    ASSERT_TRUE(browser->Shows("Jpeg Quality"));
    ASSERT_EQ(browser->Menu("Camera"), 200);
    ASSERT_EQ(browser->Menu("Setup"), 200);
    EXPECT_TRUE(browser->Shows("Jpeg Quality")) << "a second settings page was made";
}

TEST_F(WebSessionTest, ChoosingAThemeSavesItAndRecoloursEveryOpenPage) {
    Start({{.name = "dave", .password = "pw", .access = {"CameraAccess"}}});
    auto browser = SignedIn("dave", "pw");
    ASSERT_EQ(browser->Menu("About"), 200);
    ASSERT_TRUE(browser->Shows("/files/app.css"));
    ASSERT_EQ(browser->Menu("Night"), 200);
    // The chosen theme is stored as the file name "Night.ini" under section Trelk, key
    // ColorProfile, in the user's uConfig.ini.
    EXPECT_EQ(platform::data::IniFile(folder / "Users/dave/uConfig.ini").ReadString("Trelk", "ColorProfile", ""),
              "Night.ini");
    EXPECT_TRUE(browser->Shows("/files/night.css"));
    // The About page, opened before the switch, is rendered again with the Night border colour.
    EXPECT_TRUE(browser->Shows("border:1px solid #5A7090")) << "the page kept the old border colour";
    ASSERT_EQ(browser->Menu("Camera"), 200);
    EXPECT_TRUE(browser->Shows("/files/night.css")) << "an open page kept the old theme";
    ASSERT_EQ(browser->Menu("Daylight"), 200);
    EXPECT_TRUE(browser->Shows("/files/app.css"));
}

TEST_F(WebSessionTest, TheSkinsMenuListsTheSkinsOnly) {
    // A file in Templates that is not a theme must not show up as a skin.
    folder.Write("Templates/notes.txt", "not a theme");
    Start({{.name = "dave", .password = "pw", .access = {"CameraAccess"}}});
    auto browser = SignedIn("dave", "pw");
    std::vector<std::string> skins;
    for (const auto& caption : browser->MenuCaptions()) {
        if (std::find(kAlways.begin(), kAlways.end(), caption) == kAlways.end() && caption != "Camera")
            skins.push_back(caption);
    }
    // The base theme's file is no skin; its look is offered as Daylight.
    EXPECT_EQ(skins, (std::vector<std::string>{"Daylight", "Night"}));
}

TEST_F(WebSessionTest, HelpHomeAndAboutOpenTheViewerOnTheirAddresses) {
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // Home opens the same help page as Help.
    const std::pair<const char*, const char*> items[] = {
        {"Help", "src=\"../files/help.htm\""}, {"About", "src=\"../files/about.htm\""},
        {"Home", "src=\"../files/help.htm\""}};
    for (const auto& [item, address] : items) {
        ASSERT_EQ(browser->Menu(item), 200);
        EXPECT_TRUE(browser->Shows(address)) << item;
    }
}

TEST_F(WebSessionTest, SignOutLogsAndSendsTheBrowserToTheSignOutPage) {
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // Signing out answers with a 303 redirect to the sign-out page. The log must record both the
    // sign-out and the disconnect.
    ASSERT_EQ(browser->Menu("Sign Out"), 303);
    EXPECT_EQ(browser->LastHeader("Location"), "../files/logout1.htm");
    EXPECT_TRUE(log->Has("dave signed out|User"));
    EXPECT_TRUE(log->Has("Disconnected: 127.0.0.1|User"));
    // The old session is gone, so a later menu click gets the expired page.
    ASSERT_EQ(browser->Click(kMenuPath, "0"), 200);
    EXPECT_TRUE(browser->Shows("expired")) << browser->Page();
}

TEST_F(WebSessionTest, ASignOutPageElsewhereIsCopiedOnceIntoFiles) {
    testsupport::TempFolder elsewhere;
    const auto page = elsewhere.Write("bye.htm", "<p>bye</p>");
    folder.Write("Server.xml", ServerXml(page.string()));
    Start({{.name = "dave", .password = "pw"}});
    auto first = SignedIn("dave", "pw");
    ASSERT_EQ(first->Menu("Sign Out"), 303);
    EXPECT_EQ(first->LastHeader("Location"), "../files/bye.htm");
    EXPECT_EQ(ReadFile("Files/bye.htm"), "<p>bye</p>");
    // The source changes after the first sign-out. The copy in Files/ must keep the first content,
    // so it is made only once.
    elsewhere.Write("bye.htm", "<p>changed</p>");
    auto second = SignedIn("dave", "pw");
    ASSERT_EQ(second->Menu("Sign Out"), 303);
    EXPECT_EQ(ReadFile("Files/bye.htm"), "<p>bye</p>");
}

TEST_F(WebSessionTest, ASignOutPageThatCannotBeCopiedStillEndsTheSession) {
    testsupport::TempFolder elsewhere;
    const auto page = elsewhere.Write("bye.htm", "<p>bye</p>");
    folder.Write("Server.xml", ServerXml(page.string()));
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // The copy's destination leads nowhere, so creating it fails (also for root).
    std::filesystem::create_symlink(folder / "no-such-folder" / "bye.htm", folder / "Files" / "bye.htm");
    const int status = browser->Menu("Sign Out");
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(browser->Shows("This session has ended.")) << browser->Page();
    EXPECT_EQ(connections.Value(), 0);
}

TEST_F(WebSessionTest, TheKeepAlivePostKeepsAnOpenPageFromTimingOut) {
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // 600001 appears in the page, and each step below waits exactly that many milliseconds.
    ASSERT_TRUE(browser->Shows("600001"));
    // Four waits of 600001 ms each, more than 40 minutes in all, each followed by a sweep and a
    // keep-alive post. The Save page must survive every one.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(std::chrono::milliseconds(600001));
        server->SweepNow();
        ASSERT_EQ(browser->Click("RegionMain.framMenu1.IWTimer1"), 200);
        ASSERT_TRUE(browser->Shows("value=\"Save\"")) << "after " << i + 1 << " posts";
    }
    // Without a post, 21 minutes and a sweep are enough to expire the session.
    clock.Advance(std::chrono::minutes(21));
    server->SweepNow();
    ASSERT_EQ(browser->Click("RegionMain.framMenu1.IWTimer1"), 200);
    EXPECT_TRUE(browser->Shows("expired"));
}

} // namespace
