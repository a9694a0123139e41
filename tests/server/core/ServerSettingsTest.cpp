/*
 * Tests how TServerSettings loads Server.xml, and how ClearTempMediaFiles clears leftover media
 * files. Server.xml is a datapacket made of a fixed header of ten columns, then rows, then a
 * footer. The settings are built in the order missing file, template, empty packet, rows, damaged
 * file and single bad values. The constructor flag decides whether the server address comes from a
 * lookup page named in main.ini or from the ServerURL column. Only a readable first row yields
 * values. A damaged file yields LoadError with every value empty. A single unusable value yields
 * one entry in Problems and its own fallback.
 */
#include "ServerSettings.h"
#include "TempMediaFiles.h"

#include "CoreTestSupport.h"

namespace {

using coretest::FakeLookupPage;
using coretest::LookupSection;
using coretest::TemplateBytes;

// Declares the ten columns (strings with widths, i4 integers and the boolean LogActive) and ends
// by opening ROWDATA, so rows can be appended directly after it.
const std::string kHeaderOnly =
    R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)"
    R"(<FIELD attrname="Title" fieldtype="string" WIDTH="75"/><FIELD attrname="ServerURL" fieldtype="string" WIDTH="400"/>)"
    R"(<FIELD attrname="Port" fieldtype="i4"/><FIELD attrname="SSLPort" fieldtype="i4"/><FIELD attrname="SessionTimeout" fieldtype="i4"/>)"
    R"(<FIELD attrname="LogOutFile" fieldtype="string" WIDTH="300"/><FIELD attrname="AccessDeniedFile" fieldtype="string" WIDTH="300"/>)"
    R"(<FIELD attrname="SessionTimeOutFile" fieldtype="string" WIDTH="300"/><FIELD attrname="MaxLogEntries" fieldtype="i4"/>)"
    R"(<FIELD attrname="LogActive" fieldtype="boolean"/></FIELDS><PARAMS/></METADATA><ROWDATA>)";
// Closes what kHeaderOnly opened; without it the packet is incomplete and counts as damaged.
const std::string kFooter = "</ROWDATA></DATAPACKET>";

// An empty rows string still gives a well-formed packet that has no ROW at all.
std::string ServerXml(const std::string& rows) { return kHeaderOnly + rows + kFooter; }

// A file whose writing stopped inside its row.
std::string CutShort(const std::string& bytes) { return bytes.substr(0, bytes.find(" SSLPort=")); }

// Each test gets its own program folder; Write, Read and Folder act inside it.
class ServerSettingsTest : public coretest::ProgramFolderTest {};

// With no Server.xml every value stays zero or empty, not at the defaults of the empty-packet
// case. FAutoIP reflects the true passed in.
TEST_F(ServerSettingsTest, MissingFileLeavesEverythingEmpty) {
    const TServerSettings settings(true);
    EXPECT_EQ(settings.Title, "");
    EXPECT_EQ(settings.Port, 0);
    EXPECT_EQ(settings.SSLPort, 0);
    EXPECT_EQ(settings.AccessDeniedFile, "");
    EXPECT_FALSE(settings.LogActive);
    EXPECT_EQ(settings.MaxLogEntries, 0);
    EXPECT_TRUE(settings.FAutoIP);
}

// With false no lookup runs, so ServerURL stays as stored in the template (empty) and FAutoIP is
// false.
TEST_F(ServerSettingsTest, TemplateReadWithoutLookup) {
    // TemplateBytes gives the bytes of the Server.xml template as shipped.
    Write("Server.xml", TemplateBytes("Server.xml"));
    const TServerSettings settings(false);
    EXPECT_EQ(settings.Title, "Halvik");
    EXPECT_EQ(settings.ServerURL, "");
    EXPECT_EQ(settings.Port, 8888);
    EXPECT_EQ(settings.SSLPort, 443);
    EXPECT_EQ(settings.SessionTimeout, 0);
    EXPECT_EQ(settings.LogOutFile, "logout1.htm");
    EXPECT_EQ(settings.AccessDeniedFile, "Error: IP address not configured for access");
    EXPECT_EQ(settings.SessionTimeOutFile, "");
    EXPECT_TRUE(settings.LogActive);
    EXPECT_EQ(settings.MaxLogEntries, 1000);
    EXPECT_FALSE(settings.FAutoIP);
}

// A packet with no ROW gives a separate set of defaults (Port 80 and SessionTimeout 20, where the
// template has 8888 and 0).
TEST_F(ServerSettingsTest, NoRowGivesTheDefaultsAndNoLookup) {
    // The fake page serves this body and counts how often it is fetched.
    FakeLookupPage page("Current IP Address: 84.12.3.9");
    // main.ini points the address lookup at the fake page.
    Write("main.ini", LookupSection(page.Url()));
    Write("Server.xml", ServerXml(""));
    const TServerSettings settings(true);
    EXPECT_EQ(settings.Title, "Halvik");
    EXPECT_EQ(settings.ServerURL, "");
    EXPECT_EQ(settings.Port, 80);
    EXPECT_EQ(settings.SSLPort, 443);
    EXPECT_EQ(settings.SessionTimeout, 20);
    EXPECT_EQ(settings.AccessDeniedFile, "Error: IP address not configured for access.");
    EXPECT_TRUE(settings.LogActive);
    EXPECT_EQ(settings.MaxLogEntries, 1000);
    // No request was made although lookup was asked for and configured: without a row the lookup
    // is skipped.
    EXPECT_EQ(page.Requests(), 0);
}

TEST_F(ServerSettingsTest, ServerUrlComesFromTheColumnOrTheLookup) {
    // The address sits inside markup here and still comes out bare, so the lookup takes the
    // address out of the page text.
    FakeLookupPage page("<p>Current IP Address: 84.12.3.9</p>");
    Write("main.ini", LookupSection(page.Url()));
    // The second row has other values; if it were read, Title would become "Second" and Port would
    // become 1.
    Write("Server.xml", ServerXml(R"(<ROW Title="Home" ServerURL="media.example" Port="8080" SSLPort="8443" LogActive="FALSE" MaxLogEntries="5"/>)"
                                  R"(<ROW Title="Second" Port="1"/>)"));
    const TServerSettings withoutLookup(false);
    EXPECT_EQ(withoutLookup.ServerURL, "media.example");
    // Building with false must not touch the page.
    EXPECT_EQ(page.Requests(), 0);

    const TServerSettings withLookup(true);
    EXPECT_EQ(withLookup.ServerURL, "84.12.3.9");
    // One request for one construction with lookup.
    EXPECT_EQ(page.Requests(), 1);
    // Only the first row counts.
    EXPECT_EQ(withLookup.Title, "Home");
    EXPECT_EQ(withLookup.Port, 8080);
    EXPECT_EQ(withLookup.SSLPort, 8443);
    EXPECT_FALSE(withLookup.LogActive);
    EXPECT_EQ(withLookup.MaxLogEntries, 5);
}

// Port 1 on loopback has no listener, so the fetch fails. ServerURL then comes from the IP= line
// stored in main.ini, while the other values still come from the template.
TEST_F(ServerSettingsTest, FailedLookupGivesTheStoredAddress) {
    // The second argument adds the stored address line to the lookup section.
    Write("main.ini", LookupSection("http://127.0.0.1:1/", "IP=81.2.2.2\r\n"));
    Write("Server.xml", TemplateBytes("Server.xml"));
    const TServerSettings settings(true);
    EXPECT_EQ(settings.ServerURL, "81.2.2.2");
    EXPECT_EQ(settings.Port, 8888);
}

// The lookup runs but its result cannot be stored. ServerURL ends empty and every other value is
// still read from the template. The environment variable is set empty so that no default lookup
// source is used.
TEST_F(ServerSettingsTest, LookupThatCannotWriteMainIniKeepsTheOtherValues) {
    // main.ini as a folder: readable as empty, never writable.
    std::filesystem::create_directory(Folder() / "main.ini");
    ::setenv("HALVIK_IPLOOKUP_DEFAULT", "", 1);
    Write("Server.xml", TemplateBytes("Server.xml"));
    const TServerSettings settings(true);
    EXPECT_EQ(settings.ServerURL, "");
    EXPECT_EQ(settings.Port, 8888);
    EXPECT_EQ(settings.SSLPort, 443);
    EXPECT_TRUE(settings.LogActive);
    EXPECT_EQ(settings.MaxLogEntries, 1000);
}

// Three damaged forms: a truncated root, an unquoted attribute, and a file cut inside its row just
// before SSLPort.
TEST_F(ServerSettingsTest, AFileThatIsNoDatapacketIsAnErrorWithEveryValueEmpty) {
    const std::string damaged[] = {
        "<?xml version=\"1.0\"?><DATAPACKET",
        // An attribute without its quotes.
        ServerXml(R"(<ROW Title="Halvik" Port=24084 SSLPort="0" LogActive="TRUE"/>)"),
        CutShort(ServerXml(R"(<ROW Title="Halvik" Port="24084" SSLPort="0" LogActive="TRUE"/>)")),
    };
    for (const auto& bytes : damaged) {
        Write("Server.xml", bytes);
        const TServerSettings settings(false);
        // Streaming the bytes into the message shows which damaged form failed.
        EXPECT_NE(settings.LoadError, "") << bytes;
        EXPECT_EQ(settings.Port, 0);
        EXPECT_FALSE(settings.LogActive);
        // A file-level error is reported only through LoadError; no per-value problems are added
        // on top of it.
        EXPECT_TRUE(settings.Problems.empty());
        // Loading must leave the damaged file byte-for-byte as it was.
        EXPECT_EQ(Read("Server.xml"), bytes); // never rewritten
    }
}

// Each value that cannot be used gives way to the first start's value for itself alone; the
// others are read as written.
struct BadValueCase {
    // Becomes the suffix of the generated test name.
    const char* name;
    // One ROW element, placed between header and footer.
    const char* row;
    const char* problem; // the one problem noted
    // The expected values after loading: the fallback for the bad setting, the row's own value for
    // the rest.
    int port;
    int sslPort;
    bool logActive;
    int maxLogEntries;
};

// Joins the program-folder fixture with a BadValueCase parameter.
class ServerSettingsBadValue : public ServerSettingsTest,
                               public ::testing::WithParamInterface<BadValueCase> {};

// Each row holds exactly one unusable value. The load therefore succeeds, reports one problem, and
// still reads Title and LogOutFile as written.
TEST_P(ServerSettingsBadValue, GivesWayForThatSettingOnly) {
    Write("Server.xml", ServerXml(GetParam().row));
    const TServerSettings settings(false);
    EXPECT_EQ(settings.LoadError, "");
    // ASSERT stops the test before Problems[0] is read when the count is wrong.
    ASSERT_EQ(settings.Problems.size(), 1u);
    EXPECT_EQ(settings.Problems[0].Text(), GetParam().problem);
    EXPECT_EQ(settings.Port, GetParam().port);
    EXPECT_EQ(settings.SSLPort, GetParam().sslPort);
    EXPECT_EQ(settings.LogActive, GetParam().logActive);
    EXPECT_EQ(settings.MaxLogEntries, GetParam().maxLogEntries);
    EXPECT_EQ(settings.Title, "Home");
    EXPECT_EQ(settings.LogOutFile, "bye.htm");
}

// The fallbacks are Port 8888, SSLPort 443, MaxLogEntries 1000 and LogActive TRUE. A missing
// attribute is reported as empty. 99999999999 does not fit an int, so it counts as "not a whole
// number". A long value is quoted in the message by its first 40 characters followed by "...".
// SSLPort values of 0 and -1 in the other rows are kept as written.
const BadValueCase kBadValues[] = {
    {"LetterInPort",
     R"(<ROW Title="Home" Port="24O84" SSLPort="8443" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="5"/>)",
     R"(Port "24O84" is not a whole number; 8888 is used instead)", 8888, 8443, false, 5},
    {"PortAboveTheLast",
     R"(<ROW Title="Home" Port="99999" SSLPort="8443" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="5"/>)",
     R"(Port "99999" is no port (ports are 1 to 65535); 8888 is used instead)", 8888, 8443, false, 5},
    {"PortZero",
     R"(<ROW Title="Home" Port="0" SSLPort="8443" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="5"/>)",
     R"(Port "0" is no port (ports are 1 to 65535); 8888 is used instead)", 8888, 8443, false, 5},
    {"EmptyPort",
     R"(<ROW Title="Home" SSLPort="8443" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="5"/>)",
     "Port is empty; 8888 is used instead", 8888, 8443, false, 5},
    {"SslPortAboveTheLast",
     R"(<ROW Title="Home" Port="8080" SSLPort="70000" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="5"/>)",
     R"(SSLPort "70000" is no port (ports are 1 to 65535); 443 is used instead)", 8080, 443, false, 5},
    {"HugeMaximum",
     R"(<ROW Title="Home" Port="8080" SSLPort="0" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="99999999999"/>)",
     R"(MaxLogEntries "99999999999" is not a whole number; 1000 is used instead)", 8080, 0, false, 1000},
    {"LongValueShownInPart",
     R"(<ROW Title="Home" Port="8080" SSLPort="8443" LogOutFile="bye.htm" LogActive="FALSE" MaxLogEntries="12345678901234567890123456789012345678901234567890"/>)",
     R"(MaxLogEntries "1234567890123456789012345678901234567890..." is not a whole number; 1000 is used instead)",
     8080, 8443, false, 1000},
    {"LogSwitchNotABoolean",
     R"(<ROW Title="Home" Port="8080" SSLPort="-1" LogOutFile="bye.htm" LogActive="yes" MaxLogEntries="5"/>)",
     R"(LogActive "yes" is neither TRUE nor FALSE; TRUE is used instead)", 8080, -1, true, 5},
};

// Uses each case's name as the test name, so a failure names the case.
INSTANTIATE_TEST_SUITE_P(Cases, ServerSettingsBadValue, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the column is missing from the metadata, not just the row's attribute, and this gives a
// message of its own.
TEST_F(ServerSettingsTest, AMissingColumnGivesWayForThatSettingOnly) {
    std::string bytes = ServerXml(R"(<ROW Title="Home" Port="8080" SSLPort="0" LogActive="FALSE"/>)");
    const std::string column = R"(<FIELD attrname="MaxLogEntries" fieldtype="i4"/>)";
    // Cuts the exact FIELD element out of the header; the row has no MaxLogEntries attribute
    // either.
    bytes.erase(bytes.find(column), column.size());
    Write("Server.xml", bytes);
    const TServerSettings settings(false);
    ASSERT_EQ(settings.Problems.size(), 1u);
    EXPECT_EQ(settings.Problems[0].Text(),
              "MaxLogEntries is not a column of the file; 1000 is used instead");
    EXPECT_EQ(settings.MaxLogEntries, 1000);
    EXPECT_EQ(settings.Port, 8080);
    EXPECT_FALSE(settings.LogActive);
}

// A separate fixture, because ClearTempMediaFiles acts on the program folder and not on
// Server.xml.
class ClearTempMediaFilesTest : public coretest::ProgramFolderTest {};

// Removed: .asf files directly in TEMP (any letter case) and in Files. Also removed: files in
// Files whose names begin with $ and one of aud, IMGL, vid, TV, cam, DSK or DVD. Kept: subfolders,
// other names and extensions, and .asf files in the program folder itself.
TEST_F(ClearTempMediaFilesTest, DeletesOnlyStaleStreamAndGeneratedFiles) {
    const struct {
        const char* file;
        bool remains;
    } cases[] = {
        {"TEMP/x.asf", false},
        {"TEMP/X.ASF", false},
        {"TEMP/sub/y.asf", true},
        {"TEMP/notes.txt", true},
        {"Files/x.asf", false},
        {"Files/$aud1001.htm", false},
        {"Files/$IMGL12.jpg", false},
        {"Files/$vid3.htm", false},
        {"Files/$TV1.htm", false},
        {"Files/$cam2.jpg", false},
        {"Files/$DSK1.jpg", false},
        {"Files/$DVD9.htm", false},
        {"Files/aud1001.htm", true},
        {"Files/$other.htm", true},
        {"Files/Temp/$aud1.htm", true},
        {"x.asf", true},
    };
    // Every file is created first, so that each "remains" check after the clear means something.
    for (const auto& c : cases)
        Write(c.file, "data");
    ClearTempMediaFiles();
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(Folder() / c.file), c.remains) << c.file;
}

// With both folders gone the call must simply find nothing to delete.
TEST_F(ClearTempMediaFilesTest, MissingFoldersAreNoError) {
    std::filesystem::remove_all(Folder() / "TEMP");
    std::filesystem::remove_all(Folder() / "Files");
    EXPECT_NO_THROW(ClearTempMediaFiles());
}

} // namespace
