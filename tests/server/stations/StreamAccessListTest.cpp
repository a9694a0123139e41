/*
 * Tests StreamAccessList, which reads the XML access list at the path it is given and answers
 * IsAllowed one address at a time. The fixture supplies the folder, writes the list's bytes and
 * reads back the log, while AccessListXml builds a list from address and action rows. Each check
 * sees the file as it stands at that moment, so the tests change the list between checks without
 * building a new object.
 */
#include "StreamAccessList.h"

#include "server/core/AccessListFixture.h"

#include <utility>
#include <vector>

namespace {

using coretest::AccessListXml;
using Rows = coretest::AccessRows;

class StreamAccessListTest : public coretest::AccessListFolderTest {
protected:
    void Save(const std::string& bytes) { SaveList(bytes); }
    // Counts the lines LogLines returns, so a test can check how often a read error was logged.
    int LogRows() { return static_cast<int>(LogLines().size()); }
};

} // namespace

TEST_F(StreamAccessListTest, EachRowNamesOneAddressAndCapitalsCount) {
    Save(AccessListXml({{"10.0.0.5", "Block"}, {"10.0.0.7", "Allow"}, {"10.0.0.9", "block"},
                        {"10.0.0.0", "Block"}}));
    StreamAccessList list(Folder() / "IPMan.xml");
    // Comparing the whole sets shows that the lowercase "block" row was put in neither set.
    EXPECT_EQ(list.Excluded(), (std::set<std::string>{"10.0.0.5", "10.0.0.0"}));
    EXPECT_EQ(list.Included(), (std::set<std::string>{"10.0.0.7"}));
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("::ffff:10.0.0.5")); // checked as dotted IPv4
    EXPECT_TRUE(list.IsAllowed("10.0.0.7"));
    EXPECT_TRUE(list.IsAllowed("10.0.0.9"));  // "block" is neither list
    EXPECT_TRUE(list.IsAllowed("10.0.0.6"));  // "0" is no wildcard here
    EXPECT_TRUE(list.IsAllowed("192.168.1.1")); // an include row does not shut out the rest
}

TEST_F(StreamAccessListTest, AllowRowOutweighsBlockRow) {
    // The same address appears in both a Block row and an Allow row.
    Save(AccessListXml({{"10.0.0.5", "Block"}, {"10.0.0.5", "Allow"}}));
    StreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
}

TEST_F(StreamAccessListTest, MissingListAdmitsAndChangesAreReadAtNextCheck) {
    // Built before the file exists; the later saves are picked up by this same object.
    StreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    Save(AccessListXml({{"10.0.0.5", "Block"}}));
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    Save(AccessListXml({{"10.0.0.6", "Block"}}));
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("10.0.0.6"));
}

// A broken file refuses every address, loopback included, and logs a single row however many
// checks fail. Once a readable, empty list is saved, addresses are admitted again and no new row
// is logged.
TEST_F(StreamAccessListTest, UnreadableListRefusesEveryoneAndLogsOnce) {
    Save("<DATAPACKET broken");
    StreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("127.0.0.1"));
    EXPECT_EQ(LogRows(), 1);
    Save(AccessListXml({}));
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    EXPECT_EQ(LogRows(), 1);
}
