/*
 * Checks the access list: GetField splits delimited text by a 1-based index, IsAccessListAddress
 * accepts only plain dotted quads, and IsIPAllowed judges a client by IPMan.xml in the program
 * folder. Each fixture test saves a list, asks IsIPAllowed about a client, and reads the
 * application log back to count its "Access list unreadable" rows. Every change to the list must
 * count on the very next call, whether it came by an atomic replace, a plain write, a removal, or
 * into a folder whose times were set back.
 */
#include "AccessList.h"
#include "AppLog.h"

#include "AccessListFixture.h"

#include <ctime>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using coretest::AccessListXml;
using Rows = coretest::AccessRows;

// Gives these tests a fresh program folder with the application log installed, set up before and
// removed after each test.
class AccessListTest : public coretest::AccessListFolderTest {};

// Fields count from 1, and an index past the last field gives an empty string. An empty field
// between two delimiters is a field too: in "a..b" the second field is empty and the third is "b".
TEST(GetFieldTest, FieldsOfADelimitedText) {
    const struct {
        const char* text;
        int index;
        const char* field;
    } cases[] = {
        {"10.0.0.5", 1, "10"}, {"10.0.0.5", 2, "0"}, {"10.0.0.5", 4, "5"},
        {"10.0.0.5", 5, ""},   {"192.168.1", 4, ""}, {"", 1, ""},
        {"a..b", 2, ""},       {"a..b", 3, "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(".", c.text, c.index), c.field) << c.text << " #" << c.index;
    // The delimiter may be longer than one character: "x::y::z" split on "::" gives "y" as its
    // second field.
    EXPECT_EQ(GetField("::", "x::y::z", 2), "y");
}

TEST(AccessListAddressTest, OnlyAddressesTheCheckCanMatchAreAccepted) {
    for (const char* ip : {"10.0.0.5", "192.168.1.0", "0.0.0.0", "255.255.255.255", "127.0.0.1"})
        EXPECT_TRUE(IsAccessListAddress(ip)) << ip;
    for (const char* ip : {"", "10.0.0", "10.0.0.5.1", "10.0.0.256", "10.0.0.010", " 10.0.0.5",
                           "10.0.0.5 ", "10..0.5", "10.0.0.", "-1.0.0.5", "+1.0.0.5", "a.b.c.d",
                           "10.0.0.5/24", "10.0.0.*", "::1", "host.example", "1000.0.0.1"})
        EXPECT_FALSE(IsAccessListAddress(ip)) << ip;
}

// With no IPMan.xml in the folder, every client is admitted.
TEST_F(AccessListTest, WithoutAListEveryoneIsAdmitted) {
    EXPECT_TRUE(IsIPAllowed("1.2.3.4"));
}

TEST_F(AccessListTest, DecisionTable) {
    const struct {
        Rows rows;
        const char* client;
        bool allowed;
    } cases[] = {
        {{{"10.0.0.5", "Block"}}, "10.0.0.5", false},
        {{{"10.0.0.5", "Block"}}, "10.0.0.6", true},
        {{{"192.168.1.0", "Allow"}}, "192.168.1.77", true},
        {{{"192.168.1.0", "Allow"}}, "10.0.0.1", false},
        {{{"10.0.0.0", "Block"}, {"10.0.0.5", "Allow"}}, "10.0.0.5", true},
        {{{"10.0.0.0", "Block"}, {"10.0.0.5", "Allow"}}, "10.0.0.6", false},
        {{{"10.0.0.7", "Allow"}, {"10.0.0.7", "Block"}}, "10.0.0.7", true},
        {{{"10.0.0.7", "Block"}, {"10.0.0.7", "Allow"}}, "10.0.0.7", true},
        {{{"0.0.0.0", "Block"}}, "8.8.8.8", false},
        {{{"0.0.0.0", "Block"}, {"8.8.8.8", "Allow"}}, "8.8.8.8", true},
        {{{"10.0.0.9", "allow"}}, "10.0.0.9", false},
        {{{"10.0.0.9", "allow"}}, "10.0.0.8", true},
        {{{"192.168", "Allow"}}, "192.168.0.0", false},
        {{{"192.168", "Allow"}, {"10.0.0.1", "Block"}}, "10.0.0.2", false},
        {{{" 10 . 0 . 0 . 0 ", "Allow"}}, "10.2.3.4", true},
        {{{"10.0.0.010", "Allow"}}, "10.0.0.10", false},
        {{{"10.0.0.5", "Allow"}}, "10.0.0.0", false}, // the wildcard works on the row's side only
    };
    for (const auto& c : cases) {
        SaveList(AccessListXml(c.rows));
        // The list is saved anew for each case, so each verdict shows that the previous file's
        // content was not kept.
        EXPECT_EQ(IsIPAllowed(c.client), c.allowed) << c.client << " against " << c.rows.front().first;
    }
    // None of these lists is unreadable, so nothing may reach the log.
    EXPECT_TRUE(LogLines().empty());
}

// An unreadable list refuses every client. It is logged once per distinct bad content, not per
// call: two calls on the first file make one row, the second bad file adds one, and a readable
// list adds none.
TEST_F(AccessListTest, UnreadableListRefusesAndIsLoggedOncePerChange) {
    SaveList("<?xml version=\"1.0\"?><DATAPACKET half written");
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));
    EXPECT_FALSE(IsIPAllowed("5.6.7.8"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Server: Access list unreadable"});

    SaveList("still not a datapacket");
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));
    EXPECT_EQ(LogLines().size(), 2u);

    SaveList(AccessListXml({{"1.2.3.4", "Allow"}}));
    EXPECT_TRUE(IsIPAllowed("1.2.3.4"));
    EXPECT_FALSE(IsIPAllowed("5.6.7.8"));
    EXPECT_EQ(LogLines().size(), 2u);
}

// A list without an Access column counts as unreadable, and so does an IPMan.xml that is a folder.
// Both refuse, and each logs one row.
TEST_F(AccessListTest, OtherUnreadableForms) {
    const std::string withoutAccessColumn =
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/></FIELDS><PARAMS/></METADATA>)"
        R"(<ROWDATA><ROW IP="1.2.3.4"/></ROWDATA></DATAPACKET>)";
    SaveList(withoutAccessColumn);
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));

    std::filesystem::remove(Folder() / "IPMan.xml");
    std::filesystem::create_directory(Folder() / "IPMan.xml");
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));
    EXPECT_EQ(LogLines().size(), 2u);
}

// A symbolic link to a missing file counts as unreadable, not absent: it refuses and logs once.
// Only removing the link admits everyone again.
TEST_F(AccessListTest, ALinkLeadingNowhereRefusesAndIsLoggedOnce) {
    std::filesystem::create_symlink(Folder() / "gone.xml", Folder() / "IPMan.xml");
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));
    EXPECT_FALSE(IsIPAllowed("1.2.3.4"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Server: Access list unreadable"});
    std::filesystem::remove(Folder() / "IPMan.xml");
    EXPECT_TRUE(IsIPAllowed("1.2.3.4"));
}

TEST_F(AccessListTest, ChangesAreSeenAndTheNameIgnoresCase) {
    Write("ipman.XML", AccessListXml({{"10.0.0.5", "Block"}}));
    EXPECT_FALSE(IsIPAllowed("10.0.0.5"));
    platform::files::WriteFileAtomic(Folder() / "ipman.XML", AccessListXml({{"10.0.0.6", "Block"}}));
    EXPECT_TRUE(IsIPAllowed("10.0.0.5"));
    EXPECT_FALSE(IsIPAllowed("10.0.0.6"));
    std::filesystem::remove(Folder() / "ipman.XML");
    EXPECT_TRUE(IsIPAllowed("10.0.0.6"));
}

// A folder left alone for a while lets a missing list be taken as still missing; a list saved
// into it must count at once all the same, and so must a list that comes back later.
TEST_F(AccessListTest, AListSavedIntoAQuietFolderCountsAtOnce) {
    // Setting the folder's access and modification times one minute back makes it look untouched
    // since.
    const timespec longAgo[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder().c_str(), longAgo, 0), 0);
    // Two calls with no list, so the check has already seen the quiet folder without a list before
    // the save.
    EXPECT_TRUE(IsIPAllowed("10.0.0.5"));
    EXPECT_TRUE(IsIPAllowed("10.0.0.5"));
    SaveList(AccessListXml({{"10.0.0.5", "Block"}}));
    EXPECT_FALSE(IsIPAllowed("10.0.0.5"));
    std::filesystem::remove(Folder() / "IPMan.xml");
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder().c_str(), longAgo, 0), 0);
    EXPECT_TRUE(IsIPAllowed("10.0.0.5"));
    EXPECT_TRUE(IsIPAllowed("10.0.0.5"));
    // This time the list is written in place rather than saved atomically, after the folder was
    // aged again.
    Write("IPMan.xml", AccessListXml({{"10.0.0.5", "Block"}}));
    EXPECT_FALSE(IsIPAllowed("10.0.0.5"));
    // Aging the folder once more must not make the check forget the list that now exists.
    ASSERT_EQ(::utimensat(AT_FDCWD, Folder().c_str(), longAgo, 0), 0);
    EXPECT_FALSE(IsIPAllowed("10.0.0.5"));
    EXPECT_FALSE(IsIPAllowed("10.0.0.5"));
}

} // namespace
