/*
 * Tests TStreamAccessList, which reads IPMan.xml rows of IP and Access into an excluded set and an
 * included set. IsAllowed checks an address against them and rereads the file each time it is
 * called, so saves take effect at once. A missing file admits everyone. An unreadable file refuses
 * everyone, and that failure is written once to the app log that the fixture installs.
 */
#include "StationObjectAccess.h"

#include "AppLog.h"
#include "CoreTestSupport.h"
#include "data/Dataset.h"
#include "files/AtomicFile.h"

#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>; // IP, Access

// Rows get IDs 1, 2, 3… in the order given; the AUTOINCVALUE is fixed and plays no part.
std::string AccessListXml(const Rows& rows) {
    std::string xml =
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="ID" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
        R"(<FIELD attrname="IP" fieldtype="string" WIDTH="30"/><FIELD attrname="Access" fieldtype="string" WIDTH="10"/>)"
        R"(</FIELDS><PARAMS AUTOINCVALUE="100"/></METADATA><ROWDATA>)";
    int id = 1;
    for (const auto& [ip, access] : rows)
        xml += "<ROW ID=\"" + std::to_string(id++) + "\" IP=\"" + ip + "\" Access=\"" + access + "\"/>";
    return xml + "</ROWDATA></DATAPACKET>";
}

// The app log is installed in SetUp and removed in TearDown, so that log entries land in this
// test's folder and can be counted.
class StreamAccessListTest : public coretest::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        InstallAppLog(std::make_shared<TAppLog>(Folder() / "Applog.xml", true, 0));
    }
    void TearDown() override {
        InstallAppLog(nullptr);
        ProgramFolderTest::TearDown();
    }
    // Writes atomically, so a recheck never reads a half-written list.
    void Save(const std::string& bytes) { platform::files::WriteFileAtomic(Folder() / "IPMan.xml", bytes); }
    // No log file means that nothing has been logged.
    int LogRows() {
        if (!std::filesystem::exists(Folder() / "Applog.xml"))
            return 0;
        platform::data::Dataset log;
        log.LoadFromFile(Folder() / "Applog.xml");
        return log.RecordCount();
    }
};

} // namespace

// Only "Block" and "Allow" in exactly that case count; the address must match exactly; an
// IPv4-mapped IPv6 address is compared in its dotted form; allow rows do not turn the list into an
// allow-only list.
TEST_F(StreamAccessListTest, EachRowNamesOneAddressAndCapitalsCount) {
    Save(AccessListXml({{"10.0.0.5", "Block"}, {"10.0.0.7", "Allow"}, {"10.0.0.9", "block"},
                        {"10.0.0.0", "Block"}}));
    TStreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_EQ(list.Excluded(), (std::set<std::string>{"10.0.0.5", "10.0.0.0"}));
    EXPECT_EQ(list.Included(), (std::set<std::string>{"10.0.0.7"}));
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("::ffff:10.0.0.5")); // checked as dotted IPv4
    EXPECT_TRUE(list.IsAllowed("10.0.0.7"));
    EXPECT_TRUE(list.IsAllowed("10.0.0.9"));  // "block" is neither list
    EXPECT_TRUE(list.IsAllowed("10.0.0.6"));  // "0" is no wildcard here
    EXPECT_TRUE(list.IsAllowed("192.168.1.1")); // an include row does not shut out the rest
}

// An address in both sets is admitted.
TEST_F(StreamAccessListTest, AllowRowOutweighsBlockRow) {
    Save(AccessListXml({{"10.0.0.5", "Block"}, {"10.0.0.5", "Allow"}}));
    TStreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
}

// Each IsAllowed call reflects the latest save, including the removal of an earlier block.
TEST_F(StreamAccessListTest, MissingListAdmitsAndChangesAreReadAtNextCheck) {
    TStreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    Save(AccessListXml({{"10.0.0.5", "Block"}}));
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    Save(AccessListXml({{"10.0.0.6", "Block"}}));
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("10.0.0.6"));
}

// Even loopback is refused while the file is broken. Repairing the file restores access without
// adding a second log row.
TEST_F(StreamAccessListTest, UnreadableListRefusesEveryoneAndLogsOnce) {
    Save("<DATAPACKET broken");
    TStreamAccessList list(Folder() / "IPMan.xml");
    EXPECT_FALSE(list.IsAllowed("10.0.0.5"));
    EXPECT_FALSE(list.IsAllowed("127.0.0.1"));
    EXPECT_EQ(LogRows(), 1);
    Save(AccessListXml({}));
    EXPECT_TRUE(list.IsAllowed("10.0.0.5"));
    EXPECT_EQ(LogRows(), 1);
}
