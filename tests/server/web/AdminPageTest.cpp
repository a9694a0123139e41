// The administration page over HTTP: the signed-in users with disconnect, ban and WHOIS (against
// a WHOIS server of the test on 127.0.0.1), the log newest first page by page, the access list
// edited and enforced, and nothing of it for a user without the admin right.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "AccessListFixture.h"

#include "support/Loopback.h"
#include "support/WhoisServer.h"

#include "DataModule.h"
#include "UserSettings.h"

#include "data/Dataset.h"

#include <thread>

using namespace sessiontest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kTree = "RegionMain.RegionLeft.IWTreeView1";
constexpr const char* kWhoisRegion = "RegionMain.RegionClient.RegionConnect.regionWhoIs.";
constexpr const char* kLogNav = "RegionMain.RegionClient.RegionLog.RegionLogNav.";
constexpr const char* kNavigator = "RegionMain.RegionClient.RegionIP.IWDBNavigator1";
constexpr const char* kIPEdit = "RegionMain.RegionClient.RegionIP.RegionIPEdit.IWDBEdit1";
constexpr const char* kAccessCombo = "RegionMain.RegionClient.RegionIP.RegionIPEdit.IWDBComboBox1";
// The navigator's buttons by their posted index.
constexpr const char* kInsert = "4";
constexpr const char* kDelete = "5";
constexpr const char* kEdit = "6";
constexpr const char* kPost = "7";

const UserRow kAdmin{.name = "root", .password = "pw", .access = {"AdminAccess"}};
const UserRow kBob{.name = "bob", .password = "pw2", .access = {"AudioAccess"}};
const UserRow kCarol{.name = "carol", .password = "pw3", .access = {"AudioAccess"}};

using Rows = coretest::AccessRows;
using coretest::AccessListXml;

class AdminPage : public WebSessionTest {
protected:
    // A browser signed in as the administrator, on the administration page.
    std::unique_ptr<Browser> Admin() {
        auto browser = SignedIn(kAdmin.name, kAdmin.password);
        EXPECT_EQ(browser->Menu("Admin"), 200);
        EXPECT_TRUE(browser->Shows("Connected Time")) << browser->Page();
        return browser;
    }

    // The event of the picture `kind` ("btnDisconnect", ...) in the row showing `user`; the
    // pictures carry the number of the sign-in they act on, not the row's.
    static std::string RowPicture(const std::string& page, const std::string& user, const std::string& kind) {
        const auto row = page.find(">" + user + "<");
        const auto at = row == std::string::npos ? row : page.find("RegionMain." + kind, row);
        if (at == std::string::npos)
            return "<none>";
        const auto end = page.find_first_not_of("0123456789", at + 11 + kind.size());
        return page.substr(at, end - at);
    }

    Rows AccessList() {
        Rows rows;
        platform::data::Dataset list;
        list.LoadFromFile(folder / "IPMan.xml");
        for (list.First(); !list.Eof(); list.Next())
            rows.emplace_back(list.FieldByName("IP").AsString(), list.FieldByName("Access").AsString());
        return rows;
    }

    // Is a new browser from 127.0.0.1 turned away with the access-denied text?
    bool NewSessionRefused() {
        auto browser = NewBrowser();
        browser->Start();
        return browser->Shows("Denied") && !browser->Shows("bbSignIn");
    }
};

TEST_F(AdminPage, ListsTheUsersInUseAndEachRowsPictureActsOnItsOwnRow) {
    Start({kAdmin, kBob, kCarol});
    auto bob = SignedIn("bob", "pw2");
    auto admin = Admin();
    auto carol = SignedIn("carol", "pw3");
    ASSERT_NE(bob->Menu("Sign Out"), -2);  // bob's entry, the first, is free now
    ASSERT_EQ(admin->Click(kTree, "0"), 200);  // "Connections" fills the list again
    const std::string& page = admin->Page();
    EXPECT_EQ(page.find(">bob<"), std::string::npos);
    ASSERT_NE(page.find(">root<"), std::string::npos);
    ASSERT_NE(page.find(">carol<"), std::string::npos);
    EXPECT_LT(page.find(">root<"), page.find(">carol<"));
    EXPECT_TRUE(admin->Shows(">127.0.0.1<"));
    const std::string carolsPicture = RowPicture(page, "carol", "btnDisconnect");
    const std::string rootsPicture = RowPicture(page, "root", "btnDisconnect");
    EXPECT_NE(carolsPicture, rootsPicture);

    // Carol plays something: her personal stream runs.
    ClientObject& carolEntry = *Entries().at(2);
    TUserSettings settings("carol");
    carolEntry.StartLibraryStream(objects->Runtime(), "Audio", "", std::nullopt, "", "", settings);
    ASSERT_TRUE(carolEntry.FStationThread);
    TStationThread& stream = *carolEntry.FStationThread;
    ASSERT_TRUE(Eventually([&] { return HasStation(stream); }));

    // Carol's row: her session ends and her row goes at once; root's stays.
    ASSERT_EQ(admin->Click(carolsPicture), 200);
    EXPECT_FALSE(admin->Shows(">carol<"));
    EXPECT_TRUE(admin->Shows(">root<"));
    ASSERT_EQ(carol->Menu("Audio"), 200);
    EXPECT_TRUE(carol->Shows("session terminated")) << carol->Page();
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[2]->FInUse);
    EXPECT_EQ(entries[2]->FSession, nullptr) << "the ended session gave its entry back";
    EXPECT_TRUE(Eventually([&] { return !HasStation(stream); })) << "her stream was not stopped";
    EXPECT_TRUE(entries[1]->FInUse);

    // A sign-in that has ended disconnects nobody, whatever row now stands where it stood.
    ASSERT_EQ(admin->Click(carolsPicture), 200);
    EXPECT_TRUE(admin->Shows(">root<"));
    EXPECT_TRUE(Entries()[1]->FInUse);
    ASSERT_EQ(admin->Click(rootsPicture), 200);  // root, yes: its own session
    EXPECT_TRUE(admin->Shows("session terminated"));
}

TEST_F(AdminPage, ADisconnectFromAnOlderPageEndsTheSignInThatPageShowed) {
    Start({kAdmin, kBob, kCarol});
    auto bob = SignedIn("bob", "pw2");
    auto carol = SignedIn("carol", "pw3");
    auto tabA = Admin();
    // A second tab of the administrator's session.
    auto tabB = NewBrowser();
    tabB->SetSessionCookie(tabA->SessionCookie());
    ASSERT_EQ(tabB->Start(), 200);
    const std::string carolInA = RowPicture(tabA->Page(), "carol", "btnDisconnect");
    // Tab B ends bob's sign-in: carol's row moves up to where bob's stood.
    ASSERT_EQ(tabB->Click(RowPicture(tabB->Page(), "bob", "btnDisconnect")), 200);
    ASSERT_FALSE(tabB->Shows(">bob<"));
    ASSERT_EQ(tabA->Click(carolInA), 200);
    EXPECT_FALSE(tabA->Shows(">carol<"));
    EXPECT_TRUE(tabA->Shows(">root<")) << "another row's sign-in was ended";
    ASSERT_EQ(carol->Menu("Audio"), 200);
    EXPECT_TRUE(carol->Shows("session terminated"));
    ASSERT_EQ(bob->Menu("Audio"), 200);
    EXPECT_TRUE(bob->Shows("session terminated"));
}

struct BanCase {
    const char* what;
    std::optional<Rows> before;  // IPMan.xml, nullopt for none
    Rows after;
};

void PrintTo(const BanCase& c, std::ostream* out) {
    *out << c.what;
}

class Ban : public AdminPage, public ::testing::WithParamInterface<BanCase> {};

TEST_P(Ban, BlocksTheRowsAddressAndRefusesItsNextSession) {
    if (GetParam().before)
        folder.Write("IPMan.xml", AccessListXml(*GetParam().before));
    Start({kAdmin});
    auto admin = Admin();
    ASSERT_EQ(admin->Click("RegionMain.btnBan1"), 200);
    EXPECT_FALSE(admin->Shows("alert(")) << admin->Page();
    EXPECT_EQ(AccessList(), GetParam().after);
    EXPECT_TRUE(NewSessionRefused());
    EXPECT_TRUE(log->Has("Access denied for 127.0.0.1|Banned"));
}

INSTANTIATE_TEST_SUITE_P(Table, Ban, ::testing::Values(
    BanCase{"an Allow row becomes Block", Rows{{"10.0.0.9", "Block"}, {"127.0.0.1", "Allow"}},
            {{"10.0.0.9", "Block"}, {"127.0.0.1", "Block"}}},
    BanCase{"a new row is added", Rows{{"10.0.0.9", "Block"}}, {{"10.0.0.9", "Block"}, {"127.0.0.1", "Block"}}},
    BanCase{"the list is made", std::nullopt, {{"127.0.0.1", "Block"}}}),
                         testsupport::NamedBy<&BanCase::what>{});

TEST_F(AdminPage, WhoisAsksTheChosenServerOneLineAndShowsTheAnswerAsText) {
    testsupport::WhoisServer whois([](const std::string& query) {
        return std::optional<std::string>("<b>record</b> of " + query + "\r\n");
    });
    folder.Write("Whois.txt", "whois.example\r\n\r\n" + whois.Address() + "\r\nwhois.other\r\n");
    Start({kAdmin});
    auto admin = Admin();
    EXPECT_TRUE(admin->Shows(">whois.example</option>"));
    EXPECT_TRUE(admin->Shows(">whois.other</option>"));
    EXPECT_FALSE(admin->Shows("whois.arin.net"));

    const std::string edit = std::string(kWhoisRegion) + "eWhoISIP";
    const std::string server = std::string(kWhoisRegion) + "cbWHOISServer";
    ASSERT_EQ(admin->Click(std::string(kWhoisRegion) + "iwImgWhoIS", "",
                           {{edit, "192.0.2.1\r\nhelp"}, {server, "1"}}),
              200);
    EXPECT_TRUE(admin->Shows("&lt;b&gt;record&lt;/b&gt; of 192.0.2.1help")) << admin->Page();
    EXPECT_FALSE(admin->Shows("<b>record"));

    // A row's lookup picture asks about the row's address.
    ASSERT_EQ(admin->Click("RegionMain.btnLookup1", "", {{server, "1"}}), 200);
    EXPECT_TRUE(admin->Shows("record</b> of 127.0.0.1") || admin->Shows("record&lt;/b&gt; of 127.0.0.1"));
    EXPECT_EQ(whois.Received(), (std::vector<std::string>{"192.0.2.1help\r\n", "127.0.0.1\r\n"}));

    // An empty query asks nothing.
    ASSERT_EQ(admin->Click(std::string(kWhoisRegion) + "iwImgWhoIS", "", {{edit, ""}, {server, "1"}}), 200);
    EXPECT_EQ(whois.Received().size(), 2u);
}

TEST_F(AdminPage, AnUnreachableWhoisServerIsReportedAndTheAnswerStaysEmpty) {
    folder.Write("Whois.txt", "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "\n");
    Start({kAdmin});
    auto admin = Admin();
    const std::string edit = std::string(kWhoisRegion) + "eWhoISIP";
    ASSERT_EQ(admin->Click(std::string(kWhoisRegion) + "iwImgWhoIS", "",
                           {{edit, "example.org"}, {std::string(kWhoisRegion) + "cbWHOISServer", "0"}}),
              200);
    EXPECT_TRUE(admin->Shows("alert(")) << admin->Page();
    EXPECT_TRUE(admin->Shows("Cannot connect to 127.0.0.1"));
}

// The message of each data row of the log grid, top to bottom.
std::vector<std::string> LogEntriesShown(const std::string& page) {
    std::vector<std::string> shown;
    for (std::size_t at = page.find("entry "); at != std::string::npos; at = page.find("entry ", at + 1))
        shown.push_back(page.substr(at, 8));
    return shown;
}

TEST_F(AdminPage, TheLogShowsNewestFirstPageByPageAndMarkupAsText) {
    Start({kAdmin});
    auto admin = Admin();
    for (int i = 1; i <= 45; ++i) {
        LogMessage((i < 10 ? "entry 0" : "entry ") + std::to_string(i), "User");
        std::this_thread::sleep_for(2ms);  // the rows sort by their time
    }
    LogMessage("<script>alert('x')</script>", "User");
    ASSERT_EQ(admin->Click(kTree, "1"), 200);
    EXPECT_TRUE(admin->Shows("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;") ||
                admin->Shows("&lt;script&gt;alert('x')&lt;/script&gt;"))
        << admin->Page();
    EXPECT_FALSE(admin->Shows("<script>alert("));

    // The newest row is the script one; 19 entries follow it on the first page.
    auto shown = LogEntriesShown(admin->Page());
    ASSERT_EQ(shown.size(), 19u);
    EXPECT_EQ(shown.front(), "entry 45");
    EXPECT_EQ(shown.back(), "entry 27");

    const std::string pageDown = std::string(kLogNav) + "imgLogPageDown";
    ASSERT_EQ(admin->Click(pageDown), 200);
    shown = LogEntriesShown(admin->Page());
    ASSERT_EQ(shown.size(), 20u);
    EXPECT_EQ(shown.front(), "entry 26");
    EXPECT_EQ(shown.back(), "entry 07");

    ASSERT_EQ(admin->Click(std::string(kLogNav) + "imgLogPageUp"), 200);
    EXPECT_EQ(LogEntriesShown(admin->Page()).front(), "entry 45");
    // Page Up on the first row stays there.
    ASSERT_EQ(admin->Click(std::string(kLogNav) + "imgLogPageUp"), 200);
    EXPECT_EQ(LogEntriesShown(admin->Page()).front(), "entry 45");

    // Last shows the oldest row (the server's own, before any entry), First the newest again.
    ASSERT_EQ(admin->Click(std::string(kLogNav) + "imgLogLast"), 200);
    EXPECT_TRUE(LogEntriesShown(admin->Page()).empty());
    ASSERT_EQ(admin->Click(std::string(kLogNav) + "imgLogFirst"), 200);
    EXPECT_EQ(LogEntriesShown(admin->Page()).size(), 19u);
}

TEST_F(AdminPage, TheAccessListIsEditedRowByRowRefusingAddressesTheCheckCannotMatch) {
    folder.Write("IPMan.xml", AccessListXml({{"10.0.0.9", "Block"}}));
    Start({kAdmin});
    auto admin = Admin();
    ASSERT_EQ(admin->Click(kTree, "2"), 200);
    EXPECT_TRUE(admin->Shows(">10.0.0.9<")) << admin->Page();

    // Meanwhile another writer adds a row; the page's changes keep it.
    folder.Write("IPMan.xml", AccessListXml({{"10.0.0.9", "Block"}, {"10.0.0.10", "Block"}}));

    ASSERT_EQ(admin->Click(kNavigator, kInsert), 200);
    for (const char* bad : {"10.0.0.256", "10.0.0", "my.host.example", "10.0.0.5/24", ""}) {
        ASSERT_EQ(admin->Click(kNavigator, kPost, {{kIPEdit, bad}}), 200);
        EXPECT_TRUE(admin->Shows("alert(")) << bad;
        EXPECT_TRUE(admin->Shows("the access list understands")) << bad;
    }
    EXPECT_EQ(AccessList(), (Rows{{"10.0.0.9", "Block"}, {"10.0.0.10", "Block"}}));

    // A new row starts as Allow; blanks around the address are dropped. (An Allow row would
    // shut out every address it does not name, this machine's too: the row is made Block.)
    EXPECT_TRUE(admin->Shows("<option value=\"0\" selected>Allow</option>")) << admin->Page();
    ASSERT_EQ(admin->Click(kNavigator, kPost, {{kIPEdit, " 192.168.7.0 "}, {kAccessCombo, "1"}}), 200);
    EXPECT_FALSE(admin->Shows("alert(")) << admin->Page();
    EXPECT_EQ(AccessList(), (Rows{{"10.0.0.9", "Block"}, {"10.0.0.10", "Block"}, {"192.168.7.0", "Block"}}));

    // Edit the new row (the current one), then delete it.
    ASSERT_EQ(admin->Click(kNavigator, kEdit), 200);
    ASSERT_EQ(admin->Click(kNavigator, kPost, {{kIPEdit, "192.168.8.1"}}), 200);
    EXPECT_EQ(AccessList(), (Rows{{"10.0.0.9", "Block"}, {"10.0.0.10", "Block"}, {"192.168.8.1", "Block"}}));
    ASSERT_EQ(admin->Click(kNavigator, kDelete), 200);
    EXPECT_EQ(AccessList(), (Rows{{"10.0.0.9", "Block"}, {"10.0.0.10", "Block"}}));
    EXPECT_FALSE(NewSessionRefused());

    // A row clicked in the grid becomes the current one; blocking this machine is enforced.
    const std::string page = admin->Page();
    ASSERT_NE(page.find(">10.0.0.9<"), std::string::npos);
    ASSERT_EQ(admin->Click("RegionMain.RegionClient.RegionIP.dbgIP", "0,1"), 200);
    ASSERT_EQ(admin->Click(kNavigator, kEdit), 200);
    ASSERT_EQ(admin->Click(kNavigator, kPost, {{kIPEdit, "127.0.0.1"}}), 200);
    EXPECT_EQ(AccessList(), (Rows{{"127.0.0.1", "Block"}, {"10.0.0.10", "Block"}}));
    EXPECT_TRUE(NewSessionRefused());
}

// The value the edit `name` shows on `page`.
std::string ShownInput(const std::string& page, const std::string& name) {
    const auto at = page.find("name=\"" + name + "\" value=\"");
    if (at == std::string::npos)
        return "<none>";
    const auto start = at + name.size() + 15;
    return page.substr(start, page.find('"', start) - start);
}

// The index the combo box `name` shows selected on `page`.
std::string ShownChoice(const std::string& page, const std::string& name) {
    const auto select = page.find("name=\"" + name + "\"");
    const auto selected = page.find(" selected>", select);
    if (select == std::string::npos || selected == std::string::npos)
        return "";
    const auto value = page.rfind("value=\"", selected) + 7;
    return page.substr(value, page.find('"', value) - value);
}

// `bytes` without the row holding `ip`, and with the address `from` written as `to`.
std::string WithoutRow(const std::string& bytes, const std::string& ip) {
    const auto at = bytes.find("IP=\"" + ip + "\"");
    const auto start = bytes.rfind("<ROW", at);
    const auto end = bytes.find("/>", at) + 2;
    return bytes.substr(0, start) + bytes.substr(end);
}
std::string Rewritten(std::string bytes, const std::string& from, const std::string& to) {
    const auto at = bytes.find("IP=\"" + from + "\"");
    return bytes.replace(at + 4, from.size(), to);
}

// Two tabs of one session on the access list: whatever one tab changed, every row action of
// the other (select, Edit, Delete, Post) acts on the row by the address it showed, and a row
// changed or gone since refuses with a line on the page. The file holds only what was typed.
TEST_F(AdminPage, AStaleTabActsOnTheRowsItShowedAndRefusesRowsChangedOrGone) {
    Rows six;
    for (int i = 1; i <= 6; ++i)
        six.emplace_back("10.0.0." + std::to_string(i), "Block");
    folder.Write("IPMan.xml", AccessListXml(six));
    Start({kAdmin});
    const std::string grid = "RegionMain.RegionClient.RegionIP.dbgIP";
    // A click posts the edit controls as its page shows them, as a browser does.
    const auto click = [&](Browser& tab, const std::string& event, const std::string& argument,
                           std::map<std::string, std::string> typed = {}) {
        std::map<std::string, std::string> fields{{kIPEdit, ShownInput(tab.Page(), kIPEdit)},
                                                  {kAccessCombo, ShownChoice(tab.Page(), kAccessCombo)}};
        for (auto& [name, value] : typed)
            fields[name] = value;
        return tab.Click(event, argument, fields);
    };
    const auto select = [&](Browser& tab, const std::string& ip) {
        const auto argument = LinkArgument(tab.Page(), grid, ip);
        return argument ? click(tab, grid, *argument) : -2;
    };
    auto tabA = Admin();
    ASSERT_EQ(tabA->Click(kTree, "2"), 200);
    Browser tabB(port);
    tabB.SetSessionCookie(tabA->SessionCookie());

    // Select: tab A stands on .5, tab B deletes .1, tab A clicks .3.
    ASSERT_EQ(select(*tabA, "10.0.0.5"), 200);
    ASSERT_EQ(ShownInput(tabA->Page(), kIPEdit), "10.0.0.5");
    ASSERT_EQ(tabB.Load("/"), 200);
    ASSERT_EQ(select(tabB, "10.0.0.1"), 200);
    ASSERT_EQ(click(tabB, kNavigator, kDelete), 200);
    std::string saved = ReadFile("IPMan.xml");
    ASSERT_EQ(AccessList(), (Rows{{"10.0.0.2", "Block"}, {"10.0.0.3", "Block"}, {"10.0.0.4", "Block"},
                                  {"10.0.0.5", "Block"}, {"10.0.0.6", "Block"}}));
    ASSERT_EQ(select(*tabA, "10.0.0.3"), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), saved) << "a select wrote the file";
    EXPECT_EQ(ShownInput(tabA->Page(), kIPEdit), "10.0.0.3");

    // Edit and Post: tab B deletes .2, tab A edits the .3 it shows and types .33.
    ASSERT_EQ(tabB.Load("/"), 200);
    ASSERT_EQ(select(tabB, "10.0.0.2"), 200);
    ASSERT_EQ(click(tabB, kNavigator, kDelete), 200);
    saved = ReadFile("IPMan.xml");
    ASSERT_EQ(click(*tabA, kNavigator, kEdit), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), saved) << "Edit wrote the file";
    EXPECT_EQ(ShownInput(tabA->Page(), kIPEdit), "10.0.0.3");
    ASSERT_EQ(click(*tabA, kNavigator, kPost, {{kIPEdit, "10.0.0.33"}}), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), Rewritten(saved, "10.0.0.3", "10.0.0.33"));

    // Delete: tab A stands on .5, tab B deletes .33 above it, tab A deletes its .5.
    ASSERT_EQ(select(*tabA, "10.0.0.5"), 200);
    ASSERT_EQ(tabB.Load("/"), 200);
    ASSERT_EQ(select(tabB, "10.0.0.33"), 200);
    ASSERT_EQ(click(tabB, kNavigator, kDelete), 200);
    saved = ReadFile("IPMan.xml");
    ASSERT_EQ(click(*tabA, kNavigator, kDelete), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), WithoutRow(saved, "10.0.0.5"));
    EXPECT_EQ(AccessList(), (Rows{{"10.0.0.4", "Block"}, {"10.0.0.6", "Block"}}));

    // A row gone meanwhile: another administrator deletes .6 while tab A edits it; tab A's
    // Post and a click on the row refuse, saying so, and write nothing.
    ASSERT_EQ(select(*tabA, "10.0.0.6"), 200);
    ASSERT_EQ(click(*tabA, kNavigator, kEdit), 200);
    Browser tabC(port);  // a third tab, showing .6 too
    tabC.SetSessionCookie(tabA->SessionCookie());
    ASSERT_EQ(tabC.Load("/"), 200);
    auto other = Admin();
    ASSERT_EQ(other->Click(kTree, "2"), 200);
    ASSERT_EQ(select(*other, "10.0.0.6"), 200);
    ASSERT_EQ(click(*other, kNavigator, kDelete), 200);
    saved = ReadFile("IPMan.xml");
    ASSERT_EQ(AccessList(), (Rows{{"10.0.0.4", "Block"}}));
    ASSERT_EQ(click(*tabA, kNavigator, kPost, {{kIPEdit, "10.0.0.7"}}), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), saved) << "a Post of a row gone wrote the file";
    EXPECT_TRUE(tabA->Shows("Nothing was done")) << tabA->Page();
    EXPECT_FALSE(tabA->Shows("alert(")) << tabA->Page();
    ASSERT_EQ(select(tabC, "10.0.0.6"), 200);
    EXPECT_EQ(ReadFile("IPMan.xml"), saved);
    EXPECT_TRUE(tabC.Shows("Nothing was done")) << tabC.Page();
    EXPECT_EQ(ShownInput(tabC.Page(), kIPEdit), "10.0.0.4");
}

TEST_F(AdminPage, UsersWithoutTheRightReachNothingOfThePage) {
    Start({kAdmin, kBob});
    auto bob = SignedIn("bob", "pw2");
    EXPECT_EQ(bob->Menu("Admin"), -2);
    // The page's events, forged: bob's page has none of them.
    ASSERT_EQ(bob->Click("RegionMain.btnBan1"), 200);
    ASSERT_EQ(bob->Click(kNavigator, kInsert), 200);
    ASSERT_EQ(bob->Click(kTree, "2"), 200);
    EXPECT_FALSE(bob->Shows("Connected Time"));
    EXPECT_FALSE(bob->Shows("IP Security"));
    EXPECT_FALSE(std::filesystem::exists(folder / "IPMan.xml"));
}

TEST_F(AdminPage, EveryEventChecksTheRightAgain) {
    Start({kAdmin});
    auto admin = Admin();
    {
        auto locked = objects->Clients.Lock();
        auto* data = locked.Entries().at(0)->FSession->DataAs<TFFSession>();
        ASSERT_NE(data, nullptr);
        data->DataModule->Settings->AdminAccess = false;
    }
    ASSERT_EQ(admin->Click("RegionMain.btnBan1"), 200);
    ASSERT_EQ(admin->Click("RegionMain.btnDisconnect1"), 200);
    ASSERT_EQ(admin->Click(kTree, "2"), 200);
    EXPECT_FALSE(std::filesystem::exists(folder / "IPMan.xml"));
    EXPECT_FALSE(admin->Shows("session terminated"));
    EXPECT_FALSE(admin->Shows("IWDBNavigator1"));
}

} // namespace
