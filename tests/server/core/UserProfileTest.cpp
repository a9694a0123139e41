/*
 * Tests TUserProfile, which takes four profile columns for one user from Users.xml. The row is
 * found by username ignoring case, or is taken as the current row of a Dataset the caller has
 * already positioned. Without a file, a row or the columns, fixed defaults are used. SaveProfile
 * writes the four columns back into that row and leaves the other rows and columns byte-identical.
 * It leaves the file alone when it is missing or damaged, and it sets mode 0600.
 */
#include "UserProfile.h"
#include "UsersTable.h"

#include "CoreTestSupport.h"
#include "data/Dataset.h"

#include <sys/stat.h>
#include <vector>

namespace {

using platform::data::Dataset;

// A nullptr leaves that column null instead of writing an empty string.
struct UserRow {
    int id;
    const char* name;
    const char* audio; // nullptr: null column
    const char* customAudio;
};

class UserProfileTest : public coretest::ProgramFolderTest {
protected:
    std::filesystem::path UsersFile() const { return Folder() / "Users.xml"; }
    // Builds a full 22-column table; Port is 22222 + id - 1001, so id 1002 gets 22223, which the
    // save test checks.
    void WriteUsers(const std::vector<UserRow>& rows) {
        Dataset users;
        users.CreateDataSet(UsersTableFields());
        for (const auto& row : rows) {
            users.Append();
            users.FieldByName("UserID").SetInteger(row.id);
            users.FieldByName("Username").SetString(row.name);
            users.FieldByName("userpassword").SetString("$p1$AAECAwQFBgcICQoL$bWNfbqCnysbPaVC4kXWiKEg21jLj");
            users.FieldByName("Port").SetInteger(22222 + row.id - 1001);
            users.FieldByName("AudioAccess").SetBoolean(true);
            if (row.audio)
                users.FieldByName("AudioProfile").SetString(row.audio);
            if (row.customAudio)
                users.FieldByName("CustomAudProfile").SetString(row.customAudio);
            users.FieldByName("VideoProfile").SetString("256k Video");
            users.Post();
        }
        users.SaveToFile(UsersFile());
    }
    // The <ROW .../> elements of the file, as bytes.
    std::vector<std::string> RowElements() const {
        const auto text = Read("Users.xml");
        std::vector<std::string> rows;
        // Each element runs from "<ROW " up to and including the next "/>"; the + 2 keeps the "/>"
        // itself.
        for (auto at = text.find("<ROW "); at != std::string::npos; at = text.find("<ROW ", at + 1))
            rows.push_back(text.substr(at, text.find("/>", at) + 2 - at));
        return rows;
    }
};

// The expected count and the widths pin the file layout that UsersTableFields defines.
TEST_F(UserProfileTest, UsersTableHasTheTwentyTwoColumns) {
    const auto fields = UsersTableFields();
    ASSERT_EQ(fields.size(), 22u);
    EXPECT_EQ(fields.front().name, "UserID");
    EXPECT_EQ(fields[2].name, "userpassword");
    EXPECT_EQ(fields[2].width, 50);
    EXPECT_EQ(fields.back().name, "BookMarkAccess");
}

// A row that exists but has a null audio column gives "", not the "128StereoAudio" default.
TEST_F(UserProfileTest, LoadsTheRowOfTheUserIgnoringCase) {
    WriteUsers({{1001, "bob", "64k Audio", "/prx/a.prx"}, {1002, "alice", nullptr, nullptr}});
    const TUserProfile alice("ALICE");
    EXPECT_EQ(alice.AudioProfile, ""); // a null column replaces the default
    EXPECT_EQ(alice.VideoProfile, "256k Video");
    const TUserProfile bob("Bob");
    EXPECT_EQ(bob.AudioProfile, "64k Audio");
    EXPECT_EQ(bob.CustomAudProfile, "/prx/a.prx");
    EXPECT_EQ(bob.CustomVidProfile, "");
}

// Signing in hands over the users table it has read and placed on the user's row.
TEST_F(UserProfileTest, TakesTheCurrentRowOfATableAlreadyRead) {
    WriteUsers({{1001, "bob", "64k Audio", "/prx/a.prx"}, {1002, "alice", nullptr, nullptr}});
    Dataset users;
    users.LoadFromFile(UsersFile());
    // Locate makes this row the current one, and the constructor reads from it without searching.
    ASSERT_TRUE(users.Locate("Username", "bob", {}));
    const TUserProfile bob("bob", users);
    EXPECT_EQ(bob.AudioProfile, "64k Audio");
    EXPECT_EQ(bob.CustomAudProfile, "/prx/a.prx");
    EXPECT_EQ(bob.VideoProfile, "256k Video");

    // A table without the profile columns leaves the defaults, all four together.
    Dataset bare;
    // A table with Username only: all four values keep their defaults.
    bare.CreateDataSet({platform::data::FieldDef::String("Username", 50)});
    bare.Append();
    bare.FieldByName("Username").SetString("bob");
    bare.Post();
    const TUserProfile defaults("bob", bare);
    EXPECT_EQ(defaults.AudioProfile, "128StereoAudio");
    EXPECT_EQ(defaults.VideoProfile, "256Video");
}

TEST_F(UserProfileTest, DefaultsWithoutFileOrRow) {
    const TUserProfile nobody("carol");
    EXPECT_EQ(nobody.AudioProfile, "128StereoAudio");
    EXPECT_EQ(nobody.VideoProfile, "256Video");
    EXPECT_EQ(nobody.CustomAudProfile, "");
    // A copy is saved because nobody is const. With no Users.xml, saving must not create the file.
    TUserProfile(nobody).SaveProfile();
    EXPECT_FALSE(std::filesystem::exists(UsersFile()));

    // A file that has no row for the user also gives the defaults.
    WriteUsers({{1001, "bob", "64k Audio", nullptr}});
    const TUserProfile stranger("carol");
    EXPECT_EQ(stranger.AudioProfile, "128StereoAudio");
}

// The rows before and after the user's row must stay byte-identical, and the user's other columns
// must keep their values.
TEST_F(UserProfileTest, SaveChangesOnlyTheFourColumnsOfTheUsersRow) {
    WriteUsers({{1001, "bob", "64k Audio", nullptr}, {1002, "alice", "32k Audio", nullptr},
                {1003, "dave", nullptr, nullptr}});
    const auto before = RowElements();
    TUserProfile alice("Alice");
    alice.AudioProfile = "128k Stereo Audio";
    alice.CustomAudProfile = "/home/a/custom.prx";
    alice.VideoProfile = "";
    alice.CustomVidProfile = "/home/a/v.prx";
    alice.SaveProfile();

    const auto after = RowElements();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    const TUserProfile reread("alice");
    EXPECT_EQ(reread.AudioProfile, "128k Stereo Audio");
    EXPECT_EQ(reread.CustomAudProfile, "/home/a/custom.prx");
    EXPECT_EQ(reread.VideoProfile, "");
    EXPECT_EQ(reread.CustomVidProfile, "/home/a/v.prx");
    Dataset users;
    users.LoadFromFile(UsersFile());
    ASSERT_TRUE(users.Locate("Username", "alice"));
    EXPECT_EQ(users.FieldByName("UserID").AsInteger(), 1002);
    EXPECT_TRUE(users.FieldByName("AudioAccess").AsBoolean());
    EXPECT_EQ(users.FieldByName("Port").AsInteger(), 22223);

    // Only the permission bits are compared, so the file type bits do not matter.
    struct stat info {};
    ASSERT_EQ(::stat(UsersFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The user's row is removed between loading and saving; the save then changes no row.
TEST_F(UserProfileTest, SaveForAUserDeletedMeanwhileRewritesTheTableUnchanged) {
    WriteUsers({{1001, "bob", "64k Audio", nullptr}, {1002, "alice", "32k Audio", nullptr}});
    TUserProfile alice("alice");
    WriteUsers({{1001, "bob", "64k Audio", nullptr}});
    const auto before = RowElements();
    alice.AudioProfile = "changed";
    alice.SaveProfile();
    EXPECT_EQ(RowElements(), before);
}

// A damaged table gives the defaults, and saving does not overwrite it.
TEST_F(UserProfileTest, DamagedFileIsLeftAlone) {
    Write("Users.xml", "<DATAPACKET broken");
    TUserProfile bob("bob");
    EXPECT_EQ(bob.AudioProfile, "128StereoAudio");
    bob.SaveProfile();
    EXPECT_EQ(Read("Users.xml"), "<DATAPACKET broken");
}

} // namespace
