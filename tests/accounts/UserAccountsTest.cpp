// The user table without a window: proposals for a new account, adding, deleting and saving
// Users.xml with every other column and row kept, password hashing, the refusals that keep
// names and ports apart, and the read-only start on a file that cannot be read.
#include "AccountsFixture.h"
#include "support/CaseName.h"
#include "UserAccounts.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class UserAccountsTest : public ::testing::Test {
protected:
    void Open() { users.Open(program.UsersFile()); }

    NewUserValues Values(const std::string& name, std::int32_t port, const std::string& password = "pw") {
        NewUserValues values;
        values.Username = name;
        values.Port = port;
        values.userpassword = password;
        return values;
    }

    AccountsProgramFolder program;
    UserAccounts users;
};

struct ProposalCase {
    std::vector<std::string> names;
    std::string proposal;
};

class NameProposalTest : public UserAccountsTest, public ::testing::WithParamInterface<ProposalCase> {};

TEST_P(NameProposalTest, ProposesTheFirstFreeNameIgnoringCase) {
    std::vector<UserRow> rows;
    for (const auto& name : GetParam().names)
        rows.push_back({{"Username", name}});
    program.WriteUsers(rows);
    Open();
    EXPECT_EQ(users.ProposeUserName(), GetParam().proposal);
}

INSTANTIATE_TEST_SUITE_P(Table, NameProposalTest,
                         ::testing::Values(ProposalCase{{}, "NewUser1"},
                                           ProposalCase{{"NewUser1", "NewUser3"}, "NewUser2"},
                                           ProposalCase{{"newuser1"}, "NewUser2"},
                                           ProposalCase{{"NewUser2", "bob"}, "NewUser1"},
                                           ProposalCase{{"NEWUSER1", "NewUser2", "newUSER3"}, "NewUser4"}),
                         testsupport::NumberedBy<&ProposalCase::proposal>{});

struct NextNumberCase {
    std::vector<std::string> values;
    std::int32_t next;
};

class NextPortTest : public UserAccountsTest, public ::testing::WithParamInterface<NextNumberCase> {};

TEST_P(NextPortTest, OneAboveTheHighestPortButNotBelow22222) {
    std::vector<UserRow> rows;
    for (const auto& port : GetParam().values)
        rows.push_back({{"Username", "u" + port}, {"Port", port}});
    program.WriteUsers(rows);
    Open();
    EXPECT_EQ(users.NextPort(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Table, NextPortTest,
                         ::testing::Values(NextNumberCase{{"100", "30000"}, 30001},
                                           NextNumberCase{{"100"}, 22222},
                                           NextNumberCase{{}, 22222},
                                           NextNumberCase{{""}, 22222},
                                           NextNumberCase{{"22222"}, 22223}),
                         testsupport::NamedByIndex{});

class NextIdTest : public UserAccountsTest, public ::testing::WithParamInterface<NextNumberCase> {};

TEST_P(NextIdTest, OneAboveTheHighestIdButNotBelow1001) {
    std::vector<UserRow> rows;
    for (const auto& id : GetParam().values)
        rows.push_back({{"Username", "u" + id}, {"UserID", id}});
    program.WriteUsers(rows);
    Open();
    EXPECT_EQ(users.NextID(), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Table, NextIdTest,
                         ::testing::Values(NextNumberCase{{"1500", "1200"}, 1501},
                                           NextNumberCase{{}, 1001},
                                           NextNumberCase{{"5"}, 1001}),
                         testsupport::NamedByIndex{});

TEST_F(UserAccountsTest, WithoutUsersFileTheFirstAddCreatesItWithTheColumnsAndMode0600) {
    Open();
    EXPECT_FALSE(users.ReadOnly());
    EXPECT_EQ(users.Data().RecordCount(), 0);
    users.AddUser(Values("Alice", 22222), 1001);

    struct stat info {};
    ASSERT_EQ(::stat(program.UsersFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    platform::data::Dataset saved;
    saved.LoadFromFile(program.UsersFile());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < saved.FieldCount(); ++i)
        names.push_back(saved.FieldDefAt(i).name);
    std::vector<std::string> expected;
    for (const auto& field : UsersTableFields())
        expected.push_back(field.name);
    EXPECT_EQ(names, expected);
}

TEST_F(UserAccountsTest, AddKeepsOtherRowsAndColumnsAndStoresOnlyWhatTheWizardGives) {
    const std::string bobHash = HashPassword("bob's");
    program.WriteUsers({{{"UserID", "1001"}, {"Username", "bob"}, {"userpassword", bobHash},
                         {"Firstname", "Bob"}, {"LastName", "Builder"}, {"fullaccess", "TRUE"},
                         {"Port", "22222"}, {"CustomAudProfile", "/p/a.prx"},
                         {"BookMarkAccess", "TRUE"}, {"Notes", "keep me"}},
                        {{"UserID", "1002"}, {"Username", "carol"}, {"Port", "22223"}}},
                       "Notes");
    Open();
    NewUserValues values = Values("Alice", 22224, "s3cret");
    values.DesktopAccess = true;
    values.TVAccess = false;
    users.AddUser(values, users.NextID());

    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("bob", "carol", "Alice"));
    EXPECT_THAT(program.UsersColumn("UserID"), ElementsAre("1001", "1002", "1003"));
    EXPECT_THAT(program.UsersColumn("Notes"), ElementsAre("keep me", "", ""));
    EXPECT_THAT(program.UsersColumn("Firstname"), ElementsAre("Bob", "", ""));
    EXPECT_THAT(program.UsersColumn("BookMarkAccess"), ElementsAre("True", "", ""));
    EXPECT_THAT(program.UsersColumn("CustomAudProfile"), ElementsAre("/p/a.prx", "", ""));
    EXPECT_THAT(program.UsersColumn("DesktopAccess"), ElementsAre("", "", "True"));
    EXPECT_THAT(program.UsersColumn("TVAccess"), ElementsAre("", "", "False"));
    EXPECT_THAT(program.UsersColumn("DocAccess"), ElementsAre("", "", "True"));
    EXPECT_THAT(program.UsersColumn("AudioProfile"), ElementsAre("", "", "128k Stereo Audio"));
    EXPECT_THAT(program.UsersColumn("VideoProfile"), ElementsAre("", "", "256k Video"));
    for (const char* field : {"Firstname", "LastName", "fullaccess", "CustomAudProfile",
                              "CustomVidProfile", "BookMarkAccess", "Notes"})
        EXPECT_TRUE(program.IsNull("Alice", field)) << field;

    const auto passwords = program.UsersColumn("userpassword");
    EXPECT_EQ(passwords[0], bobHash); // an existing hash is left as it is
    EXPECT_TRUE(IsPasswordHash(passwords[2]));
    EXPECT_TRUE(SignsIn(program.UsersFile(), "alice", "s3cret"));
    EXPECT_FALSE(SignsIn(program.UsersFile(), "alice", "S3cret"));
    EXPECT_EQ(users.CurrentUserName(), "Alice");
}

TEST_F(UserAccountsTest, DeleteSavesAtOnceAndKeepsTheOtherRows) {
    program.WriteUsers({{{"Username", "a"}, {"Port", "1"}},
                        {{"Username", "b"}, {"Port", "2"}},
                        {{"Username", "c"}, {"Port", "3"}}});
    Open();
    users.Data().SetRecNo(2);
    users.DeleteCurrent();
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("a", "c"));
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("1", "3"));
}

TEST_F(UserAccountsTest, SavingHashesOldPlainPasswordsWhichStillSignIn) {
    program.WriteUsers({{{"Username", "old"}, {"userpassword", "plain pw"}, {"UserActive", "TRUE"}},
                        {{"Username", "none"}, {"UserActive", "TRUE"}}});
    EXPECT_TRUE(SignsIn(program.UsersFile(), "OLD", "plain pw"));
    Open();
    users.Save();
    const auto passwords = program.UsersColumn("userpassword");
    EXPECT_TRUE(IsPasswordHash(passwords[0]));
    EXPECT_EQ(passwords[1], ""); // nothing to hash
    EXPECT_EQ(program.Read("Users.xml").find("plain pw"), std::string::npos);
    EXPECT_TRUE(SignsIn(program.UsersFile(), "old", "plain pw"));
}

TEST_F(UserAccountsTest, InactiveAccountsDoNotSignIn) {
    Open();
    NewUserValues values = Values("Dora", 30000, "pw");
    values.UserActive = false;
    users.AddUser(values, 1001);
    EXPECT_FALSE(SignsIn(program.UsersFile(), "Dora", "pw"));
}

struct RefusalCase {
    std::string name;
    std::int32_t port;
    std::string why;
};

class NewUserRefusalTest : public UserAccountsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NewUserRefusalTest, IsRefusedWithAMessageAndChangesNothing) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    const std::string before = program.Read("Users.xml");
    Open();
    const auto values = Values(GetParam().name, GetParam().port);
    const auto problem = users.NewUserProblem(values);
    ASSERT_TRUE(problem);
    EXPECT_THAT(*problem, HasSubstr(GetParam().why));
    try {
        users.AddUser(values, 1001);
        ADD_FAILURE() << "added";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), *problem);
    }
    EXPECT_EQ(users.Data().RecordCount(), 1);
    EXPECT_EQ(program.Read("Users.xml"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewUserRefusalTest,
    ::testing::Values(RefusalCase{"alice", 30001, "already in use"},
                      RefusalCase{"ALICE", 30001, "already in use"},
                      RefusalCase{"Bob", 30000, "Port 30000 is already used by user \"Alice\""},
                      RefusalCase{"Bob", 0, "allowed range is 1 to 65535"},
                      RefusalCase{"Bob", 65536, "allowed range is 1 to 65535"},
                      RefusalCase{"", 30001, "A user name is required"},
                      RefusalCase{".", 30001, "cannot be used as a user name"},
                      RefusalCase{"..", 30001, "cannot be used as a user name"},
                      RefusalCase{"a/b", 30001, "cannot be used as a user name"},
                      RefusalCase{"a\\b", 30001, "cannot be used as a user name"},
                      RefusalCase{"tab\there", 30001, "cannot be used as a user name"}),
                         testsupport::NumberedBy<&RefusalCase::name>{});

TEST_F(UserAccountsTest, AnEditThatTakesAnotherUsersNameOrPortIsRefusedAndStays) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}},
                        {{"Username", "Bob"}, {"Port", "30001"}}});
    Open();
    users.Data().SetRecNo(2);
    users.EditString("Username", "aLiCe");
    EXPECT_THROW(users.PostCurrent(), std::runtime_error);
    EXPECT_TRUE(users.Editing());
    users.EditString("Username", "Bobby");
    users.EditPort(30000);
    try {
        users.PostCurrent();
        ADD_FAILURE() << "posted";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Port 30000 is already used by user \"Alice\""));
    }
    users.EditPort(30002);
    users.Save();
    EXPECT_THAT(program.UsersColumn("Username"), ElementsAre("Alice", "Bobby"));
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("30000", "30002"));
}

TEST_F(UserAccountsTest, UnchangedNamesAndPortsAreNotCheckedAgain) {
    // Files written before the checks may hold duplicates; editing another field still works.
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}},
                        {{"Username", "alice"}, {"Port", "30000"}}});
    Open();
    users.Data().SetRecNo(2);
    users.EditBoolean("AdminAccess", true);
    users.EditString("Username", "alice");
    users.PostCurrent();
    users.Save();
    EXPECT_THAT(program.UsersColumn("AdminAccess"), ElementsAre("", "True"));
}

TEST_F(UserAccountsTest, PortsOutsideTheRangeRaiseTheFieldRangeErrorAndKeepTheValue) {
    program.WriteUsers({{{"Username", "Alice"}, {"Port", "30000"}}});
    Open();
    for (const std::int32_t port : {0, -1, 65536, 9999999}) {
        try {
            users.EditPort(port);
            ADD_FAILURE() << port;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::to_string(port) +
                      " is not a valid value for field 'Port'. The allowed range is 1 to 65535");
        }
    }
    EXPECT_EQ(users.Data().FieldByName("Port").AsInteger(), 30000);
    users.EditPort(65535);
    users.Save();
    EXPECT_THAT(program.UsersColumn("Port"), ElementsAre("65535"));
}

TEST_F(UserAccountsTest, ATypedPasswordIsHashedOnPostAndAnEmptyBoxKeepsTheStoredOne) {
    const std::string stored = HashPassword("old one");
    program.WriteUsers({{{"Username", "Alice"}, {"userpassword", stored}, {"UserActive", "TRUE"}}});
    Open();
    users.EditPassword("");
    users.EditBoolean("AudioAccess", true);
    users.Save();
    EXPECT_THAT(program.UsersColumn("userpassword"), ElementsAre(stored));
    users.EditPassword("new one");
    users.Save();
    EXPECT_TRUE(SignsIn(program.UsersFile(), "alice", "new one"));
    EXPECT_EQ(program.Read("Users.xml").find("new one"), std::string::npos);
}

TEST_F(UserAccountsTest, ACustomProfileIsStoredCutToItsWidthAndSavedAtOnce) {
    program.WriteUsers({{{"Username", "Alice"}}});
    Open();
    const std::string longPath = "/profiles/" + std::string(400, 'p') + ".prx";
    users.SetCustomProfile(false, longPath);
    users.SetCustomProfile(true, "/profiles/video.prx");
    EXPECT_THAT(program.UsersColumn("CustomAudProfile"), ElementsAre(longPath.substr(0, 300)));
    EXPECT_THAT(program.UsersColumn("CustomVidProfile"), ElementsAre("/profiles/video.prx"));
}

TEST_F(UserAccountsTest, AnUnreadableUsersFileOpensReadOnlyAndIsNeverReplaced) {
    const std::string damaged = "<?xml version=\"1.0\"?><DATAPACKET><METADATA><FIELDS>";
    program.Write("Users.xml", damaged);
    try {
        Open();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Unable to read"));
        EXPECT_THAT(error.what(), HasSubstr("nothing will be saved"));
    }
    EXPECT_TRUE(users.ReadOnly());
    EXPECT_EQ(users.Data().RecordCount(), 0);
    users.Save();
    EXPECT_THROW(users.AddUser(Values("Alice", 30000), 1001), std::runtime_error);
    EXPECT_EQ(program.Read("Users.xml"), damaged);
}

TEST_F(UserAccountsTest, AFileWithoutTheAccountColumnsIsUnreadable) {
    platform::data::Dataset other;
    other.CreateDataSet({platform::data::FieldDef::String("Title", 20)});
    other.SaveToFile(program.UsersFile());
    EXPECT_THROW(Open(), std::runtime_error);
    EXPECT_TRUE(users.ReadOnly());
}

} // namespace
