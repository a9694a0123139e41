// Accounts made by the user manager's logic and by the first-run wizard sign in to the server's
// pages over HTTP: the writers and the sign-in agree on Users.xml, the password hash and the
// name rule.
#include "WebSessionFixture.h"

#include "AppPaths.h"
#include "AutoConfig.h"
#include "UserAccounts.h"

using namespace sessiontest;

namespace {

TEST_F(WebSessionTest, AnAccountMadeByTheUserManagerSignsIn) {
    Start({});
    // The user manager makes Users.xml itself when there is none.
    std::filesystem::remove(folder / "Users.xml");
    UserAccounts accounts;
    accounts.Open(folder / "Users.xml");
    NewUserValues values;
    values.Username = "Dora";
    values.userpassword = "Pa55 \"word\"";
    values.Port = accounts.NextPort();
    accounts.AddUser(values, accounts.NextID());
    EXPECT_EQ(ReadFile("Users.xml").find("Pa55"), std::string::npos) << "stored in the clear";
    std::filesystem::create_directories(folder / "Users" / "Dora");

    // The server's sign-in finds the name whatever its case.
    const auto browser = SignedIn("dora", "Pa55 \"word\"");
    EXPECT_FALSE(browser->MenuCaptions().empty()) << browser->Page();

    auto wrong = NewBrowser();
    ASSERT_EQ(wrong->Start(), 200);
    ASSERT_EQ(wrong->SignIn("Dora", "Pa55"), 200);
    EXPECT_TRUE(wrong->Shows("Invalid Username or Password"));
}

TEST_F(WebSessionTest, TheFirstRunWizardsAccountSignsIn) {
    Start({});
    std::filesystem::remove(folder / "Users.xml");
    EXPECT_EQ(CreateFirstUser(AppPaths(), "Owner", "first pass"), std::nullopt);
    const auto browser = SignedIn("OWNER", "first pass");
    EXPECT_FALSE(browser->MenuCaptions().empty()) << browser->Page();
}

} // namespace
