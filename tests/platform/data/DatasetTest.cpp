/*
 * Tests the Dataset table class against its XML packet format and its in-memory behaviour: loading
 * shipped templates and byte strings, saving back to identical bytes, typed value conversion, the
 * change log, file saves, cursor movement, bookmarks, filters and sorting indexes. Most tests
 * build a table from a template or from Packet and change it through Append, Insert or Edit, then
 * the Set calls, then Post. They then save and reload it to check that the written form reads back
 * the same. Values can only be assigned between Append, Insert or Edit and the matching Post or
 * Cancel. A failed load is expected to throw std::runtime_error and leave the dataset inactive.
 */
#include "DatasetTestSupport.h"

#include "support/TempFolder.h"
#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::data;
using datasettest::AudioWith;
using datasettest::Column;
using datasettest::Template;
using Strings = std::vector<std::string>;

namespace {

// Prefix of every packet the default save writes: the declaration without an encoding, two spaces,
// then the opening tags up to the field list. Tests compare saved bytes against it character for
// character, so its exact spacing matters.
const std::string kHead = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";

// A two-column table (ID auto-increment, Name width 10) with the given ROW elements.
std::string Packet(const std::string& rows, const std::string& params = "<PARAMS AUTOINCVALUE=\"10\"/>") {
    // The default params set the auto-increment counter to 10, so the first appended row gets ID
    // 10 unless loaded rows hold larger IDs; with rows 1 and 12 the next ID is 13.
    return kHead +
           "<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
           "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS>" +
           params + "</METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

} // namespace

// A freshly loaded template has no pending changes, so keeping the change log must not add
// RowState attributes either; both saves must equal the file.
TEST(DatasetFormat, EveryTemplateSavesBackToTheSameBytes) {
    for (const char* name : {"Audio.xml", "Video.xml", "Image.xml", "Device.xml", "Server.xml", "IPMan.xml"}) {
        SCOPED_TRACE(name);
        std::string original = testsupport::ReadAll(Template(name));
        // Stops before comparing if the template could not be read, so a missing file cannot pass
        // as two empty strings.
        ASSERT_FALSE(original.empty());
        Dataset dataset;
        dataset.LoadFromFile(Template(name));
        EXPECT_EQ(dataset.SaveToBytes(), original);
        EXPECT_EQ(dataset.SaveToBytes({.keepChangeLog = true}), original);
    }
}

// A null integer field still reads as 0 through AsInteger, while IsNull tells it apart from a
// stored value.
TEST(DatasetFormat, ServerTemplateReadsNullsAndEmptyStrings) {
    Dataset server;
    server.LoadFromFile(Template("Server.xml"));
    ASSERT_EQ(server.RecordCount(), 1);
    EXPECT_EQ(server.FieldByName("Title").AsString(), "Halvik");
    EXPECT_FALSE(server.FieldByName("ServerURL").IsNull());
    EXPECT_TRUE(server.FieldByName("SessionTimeout").IsNull());
    EXPECT_EQ(server.FieldByName("SessionTimeout").AsInteger(), 0);
    EXPECT_EQ(server.FieldByName("SessionTimeOutFile").AsString(), "");
    EXPECT_EQ(server.FieldByName("Port").AsInteger(), 8888);
    EXPECT_TRUE(server.FieldByName("LogActive").AsBoolean());
    EXPECT_EQ(server.FieldByName("AccessDeniedFile").AsString(), "Error: IP address not configured for access");
}

// Three appends give Row_IDs 1 to 3, and the reloaded table must keep the field declarations, the
// rows and the counter, then resave to the same bytes.
TEST(DatasetFormat, WrittenTableReloadsWithFieldsRowsAndCounter) {
    testsupport::TempFolder folder;
    Dataset audio = AudioWith({"Abba", "Beck", "Cher"});
    audio.SaveToFile(folder / "audio.xml");
    std::string bytes = testsupport::ReadAll(folder / "audio.xml");
    // AUTOINCVALUE holds the next ID to hand out: rows 1, 2 and 3 were given, so it is 4.
    EXPECT_NE(bytes.find("<PARAMS AUTOINCVALUE=\"4\"/>"), std::string::npos);
    // Only non-null fields are written, in declaration order; the Beck row carries just its Row_ID
    // and Artist.
    EXPECT_NE(bytes.find("<ROW Row_ID=\"2\" Artist=\"Beck\"/>"), std::string::npos);
    // The file ends at the closing tag, with no trailing newline.
    EXPECT_EQ(bytes.back(), '>');

    Dataset again;
    again.LoadFromFile(folder / "audio.xml");
    ASSERT_EQ(again.FieldCount(), 9u);
    EXPECT_EQ(again.FieldDefAt(0).name, "Row_ID");
    EXPECT_TRUE(again.FieldDefAt(0).autoIncrement);
    EXPECT_TRUE(again.FieldDefAt(0).readOnly);
    EXPECT_EQ(again.FieldDefAt(8).name, "FullPath");
    EXPECT_EQ(again.FieldDefAt(8).width, 1300);
    EXPECT_EQ(Column(again, "Artist"), (Strings{"Abba", "Beck", "Cher"}));
    EXPECT_EQ(again.SaveToBytes(), bytes);
}

// Each FieldDef factory maps to one declaration: Memo becomes bin.hex with SUBTYPE Text,
// AutoIncrement becomes a read-only i4 with SUBTYPE Autoinc. A new table's counter starts at 1,
// and an empty row list is written as an open and a close tag rather than a self-closing one.
TEST(DatasetFormat, CreatedTableWritesDeclarationsInTheOldForm) {
    Dataset log;
    log.CreateDataSet({FieldDef::DateTime("MessageDate"), FieldDef::String("Message", 1000),
                       FieldDef::Boolean("Seen"), FieldDef::Memo("Note"), FieldDef::AutoIncrement("ID")});
    EXPECT_EQ(log.SaveToBytes(),
              kHead + "<FIELD attrname=\"MessageDate\" fieldtype=\"dateTime\"/>"
                      "<FIELD attrname=\"Message\" fieldtype=\"string\" WIDTH=\"1000\"/>"
                      "<FIELD attrname=\"Seen\" fieldtype=\"boolean\"/>"
                      "<FIELD attrname=\"Note\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
                      "<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
                      "</FIELDS><PARAMS AUTOINCVALUE=\"1\"/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
}

// declareUtf8 changes only the declaration; everything after it is the same as the default save.
TEST(DatasetFormat, TheUtf8FormDeclaresItsEncodingAndReadsBack) {
    Dataset table;
    table.LoadFromBytes(Packet("<ROW ID=\"1\" Name=\"Zoë\"/>"));
    const std::string bytes = table.SaveToBytes({.declareUtf8 = true});
    // Builds the expected bytes by cutting the default declaration off the default save and
    // putting the UTF-8 declaration in front.
    EXPECT_EQ(bytes, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" +
                         table.SaveToBytes().substr(std::string_view("<?xml version=\"1.0\" standalone=\"yes\"?>").size()));
    Dataset again;
    // A packet that declares UTF-8 must load, keep the non-ASCII name unchanged and resave
    // identically.
    again.LoadFromBytes(bytes);
    EXPECT_EQ(again.FieldByName("Name").AsString(), "Zoë");
    EXPECT_EQ(again.SaveToBytes({.declareUtf8 = true}), bytes);
}

// Stored forms differ from display forms. A date is stored as yyyymmddThh:mm:ss with the
// milliseconds appended without a separator, so 2026-12-13 14:05:09.123 becomes
// 20261213T14:05:09123. A boolean is stored as FALSE but AsString shows False, and a date's
// AsString drops the milliseconds.
TEST(DatasetFormat, TypedValuesUseTheStoredForms) {
    Dataset log;
    log.CreateDataSet({FieldDef::DateTime("When"), FieldDef::Boolean("Flag"), FieldDef::Integer("Count")});
    using namespace std::chrono;
    // The milliseconds part checks that the stored form keeps sub-second precision: AsDateTime
    // after reload must equal the full value.
    DateTimeValue when = local_days{2026y / December / 13} + 14h + 5min + 9s + 123ms;
    log.Append();
    log.FieldByName("When").SetDateTime(when);
    log.FieldByName("Flag").SetBoolean(false);
    log.FieldByName("Count").SetInteger(-42);
    log.Post();
    std::string bytes = log.SaveToBytes();
    EXPECT_NE(bytes.find("<ROW When=\"20261213T14:05:09123\" Flag=\"FALSE\" Count=\"-42\"/>"), std::string::npos);
    Dataset again;
    again.LoadFromBytes(bytes);
    EXPECT_EQ(again.FieldByName("When").AsDateTime(), when);
    EXPECT_EQ(again.FieldByName("When").AsString(), "2026-12-13 14:05:09");
    EXPECT_FALSE(again.FieldByName("Flag").AsBoolean());
    EXPECT_EQ(again.FieldByName("Flag").AsString(), "False");
    EXPECT_EQ(again.FieldByName("Count").AsInteger(), -42);
    // A row read as text, with and without a copy, reads as the fields do.
    const RowRef row = again.VisibleRow(0);
    // The scratch buffer is reused across all fields, so the check also covers text left over from
    // the previous field's conversion.
    std::string converted;
    for (std::size_t field = 0; field < again.FieldCount(); ++field) {
        EXPECT_EQ(row.AsString(field), again.FieldAt(field).AsString());
        EXPECT_EQ(row.Text(field, converted), again.FieldAt(field).AsString());
    }
}

// Double quotes, angle brackets and ampersands become entities, and CR, LF and tab become numeric
// references. Otherwise XML attribute normalisation on reading would turn those three into spaces.
// The apostrophe stays literal because values are enclosed in double quotes.
TEST(DatasetFormat, AttributeTextRoundTrips) {
    const std::string tricky = "Say \"hi\" <b> & 'bye'\r\nnext\tline";
    Dataset table;
    table.CreateDataSet({FieldDef::Memo("Text")});
    table.Append();
    table.FieldByName("Text").SetString(tricky);
    table.Post();
    std::string bytes = table.SaveToBytes();
    EXPECT_NE(bytes.find("Text=\"Say &quot;hi&quot; &lt;b&gt; &amp; 'bye'&#13;&#10;next&#9;line\""),
              std::string::npos);
    Dataset again;
    again.LoadFromBytes(bytes);
    EXPECT_EQ(again.FieldByName("Text").AsString(), tricky);
    EXPECT_EQ(again.SaveToBytes(), bytes);
}

// Setting Song and then clearing it makes it null, so it is left out of the row. Artist set to an
// empty string is still written as Artist="" and reloads as non-null.
TEST(DatasetFormat, NullsStayAbsentAndEmptyStringsAreWritten) {
    Dataset audio = AudioWith({});
    audio.Append();
    audio.FieldByName("Artist").SetString("");
    audio.FieldByName("Song").SetString("x");
    audio.FieldByName("Song").Clear();
    audio.Post();
    std::string bytes = audio.SaveToBytes();
    EXPECT_NE(bytes.find("<ROW Row_ID=\"1\" Artist=\"\"/>"), std::string::npos);
    Dataset again;
    again.LoadFromBytes(bytes);
    EXPECT_FALSE(again.FieldByName("Artist").IsNull());
    // A null string field reads as an empty string, so only IsNull tells it from a stored empty
    // value.
    EXPECT_TRUE(again.FieldByName("Song").IsNull());
    EXPECT_EQ(again.FieldByName("Song").AsString(), "");
}

// A file whose high bytes are not valid UTF-8 is read as Windows-1252; the bytes come back as the
// UTF-8 characters the expectation lists, and saving writes them in UTF-8.
TEST(DatasetFormat, Windows1252FileIsDecoded) {
    testsupport::TempFolder folder;
    auto path = folder.Write("IPMan.xml", Packet("<ROW ID=\"1\" Name=\"Caf\xE9 \x80\"/>"));
    Dataset table;
    table.LoadFromFile(path);
    EXPECT_EQ(table.FieldByName("Name").AsString(), "Caf\u00e9 \u20ac");
    EXPECT_NE(table.SaveToBytes().find("Caf\u00e9 \u20ac"), std::string::npos);

    // Bytes that are already valid UTF-8, including a four-byte sequence, must be kept as they
    // are. They must not be reinterpreted as Windows-1252, and the packet must resave byte for
    // byte. Loading again replaces the earlier content of the same table.
    const std::string utf8 = Packet("<ROW ID=\"1\" Name=\"" + std::string(40, 'a') + "\u00e9\U0001F600\"/>");
    table.LoadFromBytes(utf8);
    EXPECT_EQ(table.FieldByName("Name").AsString(), std::string(40, 'a') + "\u00e9\U0001F600");
    EXPECT_EQ(table.SaveToBytes(), utf8);
}

// Each damaged input must throw std::runtime_error and leave the dataset inactive, never half
// loaded. Field names that differ only in case count as declared twice, because names are matched
// ignoring case. A value that does not parse for its declared type fails the load, and so does an
// undeclared fieldtype.
TEST(DatasetFormat, DamagedInputRaisesClearErrors) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", Packet("<ROW ID=\"1\" Name=\"a\"/>").substr(0, 150)},
        {"not xml", "hello"},
        {"other root", "<?xml version=\"1.0\"?><TABLE/>"},
        {"no fields", "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>"},
        {"bad integer", Packet("<ROW ID=\"one\"/>")},
        {"bad boolean", kHead + "<FIELD attrname=\"B\" fieldtype=\"boolean\"/></FIELDS><PARAMS/></METADATA>"
                                "<ROWDATA><ROW B=\"yes\"/></ROWDATA></DATAPACKET>"},
        {"unknown type", kHead + "<FIELD attrname=\"R\" fieldtype=\"r8\"/></FIELDS><PARAMS/></METADATA>"
                                 "<ROWDATA></ROWDATA></DATAPACKET>"},
        {"twice declared", kHead + "<FIELD attrname=\"A\" fieldtype=\"i4\"/><FIELD attrname=\"a\" fieldtype=\"i4\"/>"
                                   "</FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dataset dataset;
        EXPECT_THROW(dataset.LoadFromBytes(c.bytes), std::runtime_error);
        EXPECT_FALSE(dataset.Active());
    }
    testsupport::TempFolder folder;
    Dataset dataset;
    // A missing file fails the same way as a damaged one.
    EXPECT_THROW(dataset.LoadFromFile(folder / "missing.xml"), std::runtime_error);
    // The error message must name both the file and the field whose value did not parse.
    try {
        dataset.LoadFromFile(folder.Write("bad.xml", Packet("<ROW ID=\"x\"/>")));
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("bad.xml"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("ID"), std::string::npos) << e.what();
    }
}

// A row loaded with RowState 4 counts as one pending change, and the rows with no RowState or
// RowState 8 do not, so ChangeCount is 1. Appending and editing add one each, giving 3.
TEST(DatasetFormat, RowStateRowsAreReadAndInsertedRowsKeepTheirState) {
    Dataset table;
    table.LoadFromBytes(Packet("<ROW RowState=\"4\" ID=\"1\" Name=\"new\"/><ROW ID=\"2\" Name=\"old\"/>"
                               "<ROW RowState=\"8\" ID=\"3\" Name=\"edited\"/>"));
    EXPECT_EQ(Column(table, "Name"), (Strings{"new", "old", "edited"}));
    EXPECT_EQ(table.ChangeCount(), 1);
    table.Append();
    table.FieldByName("Name").SetString("added");
    table.Post();
    table.Locate("Name", "old");
    table.Edit();
    table.FieldByName("Name").SetString("changed");
    table.Post();
    EXPECT_EQ(table.ChangeCount(), 3);

    // Per the expected bytes, only RowState 4 is written back. The loaded new row and the appended
    // row, which got ID 10 from the counter, keep it, while the edited rows are written plainly.
    // The counter moves on to 11, and the count is unchanged.
    std::string kept = table.SaveToBytes({.keepChangeLog = true});
    EXPECT_EQ(kept, Packet("<ROW RowState=\"4\" ID=\"1\" Name=\"new\"/><ROW ID=\"2\" Name=\"changed\"/>"
                           "<ROW ID=\"3\" Name=\"edited\"/><ROW RowState=\"4\" ID=\"10\" Name=\"added\"/>",
                           "<PARAMS AUTOINCVALUE=\"11\"/>"));
    EXPECT_EQ(table.ChangeCount(), 3);
    // Saving without keepChangeLog merges the changes: no RowState is written and the change count
    // drops to 0.
    std::string merged = table.SaveToBytes();
    EXPECT_EQ(merged.find("RowState"), std::string::npos);
    EXPECT_EQ(table.ChangeCount(), 0);
}

// The saved file must get exactly the requested owner read/write permissions, and the folder must
// hold only that file afterwards, with no temporary left beside it.
TEST(DatasetFormat, SaveIsAtomicAndTakesTheMode) {
    testsupport::TempFolder folder;
    Dataset audio = AudioWith({"Abba"});
    audio.SaveToFile(folder / "Users.xml", {.mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write});
    struct stat info {};
    ASSERT_EQ(::stat((folder / "Users.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

// The two appends are the pending changes.
TEST(DatasetFormat, AFailedSaveKeepsTheChangesToSave) {
    testsupport::TempFolder folder;
    Dataset audio = AudioWith({"Abba", "Blur"});
    ASSERT_EQ(audio.ChangeCount(), 2);
    // A folder where the file should go: the write fails, whoever runs the test.
    std::filesystem::create_directories(folder / "Audio.xml/held");
    // A failed save must leave the change count at 2, so the same changes can be saved again once
    // the path is writable, after which the count drops to 0.
    EXPECT_THROW(audio.SaveToFile(folder / "Audio.xml"), std::exception);
    EXPECT_EQ(audio.ChangeCount(), 2);
    std::filesystem::remove_all(folder / "Audio.xml");
    audio.SaveToFile(folder / "Audio.xml");
    EXPECT_EQ(audio.ChangeCount(), 0);
}

// The callback calls Edit and sets a value but never posts it, yet the reloaded file holds Pop.
// The pending edit must therefore be posted before UpdateFile saves.
TEST(DatasetFormat, UpdateFileLoadsChangesAndSaves) {
    testsupport::TempFolder folder;
    AudioWith({"Abba"}).SaveToFile(folder / "Audio.xml");
    UpdateFile(folder / "Audio.xml", [](Dataset& audio) {
        audio.Edit();
        audio.FieldByName("Genre").SetString("Pop");
    });
    Dataset again;
    again.LoadFromFile(folder / "Audio.xml");
    EXPECT_EQ(again.FieldByName("Genre").AsString(), "Pop");
}

// The first call finds no file and starts a table with the given columns, so its row gets ID 1.
// The second call loads that file and appends, giving ID 2.
TEST(DatasetFormat, UpdateOrCreateFileStartsAMissingFileWithItsColumns) {
    testsupport::TempFolder folder;
    const std::vector<FieldDef> columns = {FieldDef::AutoIncrement("ID"), FieldDef::String("IP", 30)};
    for (const char* ip : {"10.0.0.1", "10.0.0.2"})
        UpdateOrCreateFile(folder / "IPMan.xml", columns, [&](Dataset& list) {
            list.Append();
            list.FieldByName("IP").SetString(ip);
            list.Post();
        });
    Dataset again;
    again.LoadFromFile(folder / "IPMan.xml");
    EXPECT_EQ(Column(again, "IP"), (Strings{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(Column(again, "ID"), (Strings{"1", "2"}));

    // A file that is there but cannot be read is never replaced by a new table.
    folder.Write("Damaged.xml", "<DATAPACKET half");
    EXPECT_THROW(UpdateOrCreateFile(folder / "Damaged.xml", columns, [](Dataset&) {}), std::runtime_error);
    EXPECT_EQ(testsupport::ReadAll(folder / "Damaged.xml"), "<DATAPACKET half");
}

// The deleted row's ID 3 is not handed out again; the next append gets 4.
TEST(DatasetValues, AutoIncrementIdsAreNeverReused) {
    testsupport::TempFolder folder;
    Dataset audio = AudioWith({"a", "b", "c"});
    EXPECT_EQ(Column(audio, "Row_ID"), (Strings{"1", "2", "3"}));
    audio.Last();
    audio.Delete();
    audio.Append();
    audio.Post();
    EXPECT_EQ(Column(audio, "Row_ID"), (Strings{"1", "2", "4"}));
    audio.SaveToFile(folder / "Audio.xml");

    Dataset again;
    again.LoadFromFile(folder / "Audio.xml");
    again.Last();
    again.Delete();
    // The counter is saved with the file and survives a reload and EmptyDataSet, so after IDs up
    // to 4 the next row gets 5 even with no rows left.
    again.EmptyDataSet();
    again.Append();
    again.Post();
    EXPECT_EQ(again.FieldByName("Row_ID").AsInteger(), 5);
}

// The params counter is 10, but a loaded row already holds 12, so the next ID is taken past the
// largest loaded one: 13.
TEST(DatasetValues, CounterBehindTheRowsStillGivesFreshIds) {
    Dataset table;
    table.LoadFromBytes(Packet("<ROW ID=\"1\"/><ROW ID=\"12\"/>"));
    table.Append();
    table.Post();
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 13);
}

TEST(DatasetFormat, LateSurpriseInTheRowsIsReadWithTheEarlierRowsIntact) {
    // The fast reader has replaced the references of many rows before it meets what it leaves
    // to the general reader, which must still see the bytes as they were written.
    std::string rows;
    // Each of the 200 rows holds entity references that must decode to "a & <b>" exactly once.
    for (int i = 1; i <= 200; ++i)
        rows += "<ROW ID=\"" + std::to_string(i) + "\" Name=\"a &amp; &lt;b&gt;\"/>";
    // Case tails: a comment after the rows is skipped, so 200 rows load and the next ID is 201. A
    // character reference in the ID makes it read as 250, giving 201 rows and next ID 251. An
    // unterminated attribute makes the whole load throw.
    struct Case {
        std::string last;  // after the 200 rows
        int count;         // rows read; 0: refused
        int nextId;
    };
    const std::vector<Case> cases = {
        {"<!-- outside the plain form -->", 200, 201},
        {"<ROW ID=\"&#50;50\" Name=\"z\"/>", 201, 251}, // a reference in a checked column
        {"<ROW ID=\"201\" Name=\"unterminated/>", 0, 0},
    };
    for (const Case& c : cases) {
        Dataset table;
        if (c.count == 0) {
            EXPECT_THROW(table.LoadFromBytes(Packet(rows + c.last)), std::runtime_error) << c.last;
            continue;
        }
        table.LoadFromBytes(Packet(rows + c.last));
        ASSERT_EQ(table.RecordCount(), c.count) << c.last;
        const auto name = *table.FieldIndex("Name");
        // Checks every earlier row, since a second decoding of already decoded text would change
        // these values.
        for (std::size_t row = 0; row < 200; ++row) ASSERT_EQ(table.ValueAt(row, name), "a & <b>") << c.last;
        table.Append();
        table.Post();
        EXPECT_EQ(table.FieldByName("ID").AsInteger(), c.nextId) << c.last;
    }
}

// A bookmark taken before sorting must still find the same row. Under ascending Artist order Cher
// is third of Abba, Blur and Cher; after it is renamed Aaron it sorts first.
TEST(DatasetValues, BookmarksFindTheSameRowThroughEditsAndSorting) {
    Dataset audio = AudioWith({"Cher", "Abba", "Blur"});
    const std::uint64_t cher = audio.BookmarkAt(0);
    // The second member of each key part chooses descending order; false here sorts ascending, as
    // the later true index sorts descending.
    audio.AddIndex("ByArtist", {{"Artist", false}});
    audio.SetIndexName("ByArtist");
    ASSERT_TRUE(audio.GotoBookmark(cher));
    EXPECT_EQ(audio.RecNo(), 3);
    audio.Edit();
    audio.FieldByName("Artist").SetString("Aaron");
    audio.Post();
    ASSERT_TRUE(audio.GotoBookmark(cher));
    EXPECT_EQ(audio.RecNo(), 1);
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "Aaron");
    audio.Delete();
    // Once its row is deleted the bookmark finds nothing, and only two rows remain, so index 2 is
    // out of range.
    EXPECT_FALSE(audio.GotoBookmark(cher));
    EXPECT_THROW(audio.BookmarkAt(2), std::out_of_range);
}

// Artist is cut to 100 characters, not bytes: 120 two-byte characters keep 100 characters, which
// is 200 bytes. Year keeps four characters, so 19999 becomes 1999.
TEST(DatasetValues, StringsAreCutToTheWidthInCharacters) {
    Dataset audio = AudioWith({std::string(120, 'x')});
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), std::string(100, 'x'));
    std::string accented;
    for (int i = 0; i < 120; ++i) accented += "\u00e9";
    audio.Edit();
    audio.FieldByName("artist").SetString(accented);
    audio.FieldByName("Year").SetString("19999");
    audio.Post();
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), accented.substr(0, 200));
    EXPECT_EQ(audio.FieldByName("Year").AsString(), "1999");
}

// Year is stored as text, so 19x is accepted but fails when read as an integer, while an empty
// string and a null both read as 0. Device's Port and Active are typed: bad text is refused on
// assignment, and surrounding spaces around a number are accepted.
TEST(DatasetValues, ConversionsThatCannotBeMadeThrow) {
    Dataset audio = AudioWith({"Abba"});
    audio.Edit();
    audio.FieldByName("Year").SetString("19x");
    audio.FieldByName("Genre").SetString("");
    EXPECT_THROW(audio.FieldByName("Year").AsInteger(), std::runtime_error);
    EXPECT_EQ(audio.FieldByName("Genre").AsInteger(), 0);
    EXPECT_EQ(audio.FieldByName("Album").AsInteger(), 0); // null
    audio.FieldByName("Year").SetInteger(1999);
    EXPECT_EQ(audio.FieldByName("Year").AsInteger(), 1999);
    audio.Post();

    Dataset device;
    device.LoadFromFile(Template("Device.xml"));
    device.Append();
    EXPECT_THROW(device.FieldByName("Port").SetString("80a"), std::runtime_error);
    EXPECT_THROW(device.FieldByName("Active").SetString("maybe"), std::runtime_error);
    device.FieldByName("Port").SetString(" 8080 ");
    device.FieldByName("Active").SetString("true");
    EXPECT_EQ(device.FieldByName("Port").AsInteger(), 8080);
    EXPECT_TRUE(device.FieldByName("Active").AsBoolean());
}

// Assigning outside an edit throws. Assigning a read-only field throws with the declared name in
// the message, even when it was asked for in lower case. Cancel leaves the row as it was.
TEST(DatasetValues, ReadOnlyFieldsAndBrowseModeRefuseAssignments) {
    Dataset audio = AudioWith({"Abba"});
    EXPECT_THROW(audio.FieldByName("Artist").SetString("x"), std::runtime_error); // not editing
    audio.Edit();
    try {
        audio.FieldByName("row_id").SetInteger(7);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Row_ID"), std::string::npos);
    }
    audio.Cancel();
    EXPECT_EQ(audio.FieldByName("Row_ID").AsInteger(), 1);
}

// Lookups ignore case, while the written attribute names keep the case of the template's
// declarations. An unknown field gives an empty optional from FieldIndex but an exception from
// FieldByName.
TEST(DatasetValues, FieldNamesIgnoreCaseAndDeclarationsKeepTheirs) {
    Dataset video;
    video.LoadFromFile(Template("Video.xml"));
    video.Append();
    video.FieldByName("FileName").SetString("a.avi");
    video.FieldByName("FULLPATH").SetString("/m/a.avi");
    video.Post();
    EXPECT_EQ(video.FieldByName("filename").AsString(), "a.avi");
    EXPECT_EQ(video.FieldIndex("FullPath"), 4u);
    EXPECT_FALSE(video.FieldIndex("Artist").has_value());
    EXPECT_THROW(video.FieldByName("Artist"), std::runtime_error);
    EXPECT_NE(video.SaveToBytes().find("<ROW Row_ID=\"1\" Filename=\"a.avi\" Fullpath=\"/m/a.avi\"/>"),
              std::string::npos);
}

// Last sets Eof at once, Prior clears it, and Next from the last row sets Eof again without
// moving. Likewise Prior on the first row keeps Bof and RecNo 1.
TEST(DatasetCursor, MovesStopAtTheEnds) {
    Dataset audio = AudioWith({"a", "b", "c"});
    EXPECT_TRUE(audio.Bof());
    EXPECT_EQ(audio.RecNo(), 1);
    audio.Prior();
    EXPECT_TRUE(audio.Bof());
    EXPECT_EQ(audio.RecNo(), 1);
    audio.Last();
    EXPECT_TRUE(audio.Eof());
    audio.Prior();
    EXPECT_FALSE(audio.Eof());
    audio.Next();
    EXPECT_FALSE(audio.Eof());
    EXPECT_EQ(audio.RecNo(), 3);
    audio.Next();
    EXPECT_TRUE(audio.Eof());
    EXPECT_EQ(audio.RecNo(), 3);
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "c");

    audio.First();
    // MoveBy returns the rows actually moved: from row 1 of 3, a move of 10 moves 2 and sets Eof,
    // and a move of -10 from row 2 moves 1 and sets Bof. A move that lands exactly on the last row
    // leaves Eof clear.
    EXPECT_EQ(audio.MoveBy(10), 2);
    EXPECT_TRUE(audio.Eof());
    EXPECT_EQ(audio.MoveBy(-1), -1);
    EXPECT_FALSE(audio.Eof());
    EXPECT_EQ(audio.MoveBy(-10), -1);
    EXPECT_TRUE(audio.Bof());
    EXPECT_EQ(audio.RecNo(), 1);
    EXPECT_EQ(audio.MoveBy(2), 2);
    EXPECT_FALSE(audio.Eof());

    int seen = 0;
    for (audio.First(); !audio.Eof(); audio.Next()) ++seen;
    EXPECT_EQ(seen, 3);
}

// An empty table is at both Bof and Eof with RecNo 0, a move goes nowhere, fields read as null,
// and Delete throws.
TEST(DatasetCursor, EmptyTable) {
    Dataset audio = AudioWith({});
    EXPECT_TRUE(audio.IsEmpty());
    EXPECT_TRUE(audio.Bof());
    EXPECT_TRUE(audio.Eof());
    EXPECT_EQ(audio.RecNo(), 0);
    EXPECT_EQ(audio.MoveBy(3), 0);
    audio.Next();
    EXPECT_TRUE(audio.Eof());
    EXPECT_TRUE(audio.FieldByName("Artist").IsNull());
    EXPECT_THROW(audio.Delete(), std::runtime_error);
    audio.Edit(); // on an empty table this appends
    audio.FieldByName("Artist").SetString("first");
    audio.Post();
    EXPECT_EQ(audio.RecordCount(), 1);
    EXPECT_EQ(audio.FieldByName("Row_ID").AsInteger(), 1);
}

// Deleting the middle row moves the cursor to the row after it; deleting the last row moves it to
// the new last row.
TEST(DatasetCursor, DeleteMovesToTheNextRowOrTheNewLast) {
    Dataset audio = AudioWith({"a", "b", "c"});
    audio.Next();
    audio.Delete();
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "c");
    audio.Delete();
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "a");
    EXPECT_EQ(audio.RecordCount(), 1);
    EXPECT_EQ(audio.ChangeCount(), 5); // three posts, two deletes
}

// Insert adds before the current row, and Post leaves the cursor on the inserted row, at position
// 2. Append followed by Cancel adds nothing and returns to the row that was current.
TEST(DatasetCursor, PostAndCancelPlaceTheCursor) {
    Dataset audio = AudioWith({"a", "b", "c"});
    audio.Next();
    audio.Insert();
    audio.FieldByName("Artist").SetString("before b");
    audio.Post();
    EXPECT_EQ(audio.RecNo(), 2);
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a", "before b", "b", "c"}));
    audio.Append();
    audio.Cancel();
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "before b");
    EXPECT_EQ(audio.RecordCount(), 4);
    audio.Edit();
    audio.FieldByName("Artist").SetString("moved on");
    audio.Next(); // moving posts the pending edit
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"a", "moved on", "b", "c"}));
}

// Locate is exact and case-sensitive by default, so beck finds row 3. Ignoring case, it finds the
// first match, Beck at row 2, and partialKey matches a prefix. A failed Locate keeps the cursor,
// and Lookup never moves it.
TEST(DatasetCursor, LocateAndLookup) {
    Dataset audio = AudioWith({"The Beatles", "Beck", "beck"});
    EXPECT_TRUE(audio.Locate("Artist", "beck"));
    EXPECT_EQ(audio.RecNo(), 3);
    EXPECT_TRUE(audio.Locate("artist", "BECK", {.caseInsensitive = true}));
    EXPECT_EQ(audio.RecNo(), 2);
    EXPECT_TRUE(audio.Locate("Artist", "the b", {.partialKey = true, .caseInsensitive = true}));
    EXPECT_EQ(audio.RecNo(), 1);
    EXPECT_FALSE(audio.Locate("Artist", "Cher"));
    EXPECT_EQ(audio.RecNo(), 1);
    EXPECT_TRUE(audio.Locate("Row_ID", "3"));
    EXPECT_EQ(audio.Lookup("Row_ID", "2", "Artist"), "Beck");
    EXPECT_EQ(audio.Lookup("Row_ID", "9", "Artist"), std::nullopt);
    EXPECT_EQ(audio.RecNo(), 3);
}

TEST(DatasetFilters, StructuredPredicates) {
    Dataset audio = AudioWith({"Rock'n\"Roll", "rock", "ROCK", "Jazz"});
    struct FilterCase {
        const char* what;
        Filter filter;
        Strings expected;
    };
    // Each case expects the matching rows in table order. Without Case::Ignore matching is exact,
    // so ock misses ROCK. Genre is null in every row, and a null reads as empty, so equality with
    // an empty string matches all four rows.
    const FilterCase cases[] = {
        {"equals exact", Filter::Equals("Artist", "rock"), {"rock"}},
        {"equals ignoring case", Filter::Equals("artist", "Rock", Case::Ignore), {"rock", "ROCK"}},
        {"contains exact", Filter::Contains("Artist", "ock"), {"Rock'n\"Roll", "rock", }},
        {"quote is a character", Filter::Contains("Artist", "'n\"", Case::Ignore), {"Rock'n\"Roll"}},
        {"any of", Filter::AnyOf({Filter::Equals("Artist", "Jazz"), Filter::Equals("Artist", "ROCK")}),
         {"ROCK", "Jazz"}},
        {"all of", Filter::AllOf({Filter::Contains("Artist", "r", Case::Ignore), Filter::Contains("Artist", "O")}),
         {"ROCK"}},
        {"null reads empty", Filter::Equals("Genre", ""), {"Rock'n\"Roll", "rock", "ROCK", "Jazz"}},
    };
    // Filtering is switched on once; each later SetFilter applies at once and puts the cursor on
    // the first visible row.
    audio.SetFiltered(true);
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        audio.SetFilter(c.filter);
        EXPECT_EQ(Column(audio, "Artist"), c.expected);
        EXPECT_EQ(audio.RecNo(), 1);
        EXPECT_EQ(audio.FieldByName("Artist").AsString(), c.expected.front());
    }
    audio.SetFiltered(false);
    EXPECT_EQ(audio.RecordCount(), 4);
    // A filter naming an unknown field is refused when set.
    EXPECT_THROW(audio.SetFilter(Filter::Equals("Nope", "x")), std::runtime_error);
}

// A large catalogue's columns are folded for a search in parts at once: a row holds the text
// wherever it falls, at the ends of the parts included, and a match never runs across rows.
TEST(DatasetFilters, ALargeCatalogueFindsTheSameRowsAsOneByOne) {
    Strings artists;
    // Every seventh row holds the search word behind a capital letter, and every other row ends in
    // an underscore. A match for "_B" could therefore only come from joining two rows.
    for (int i = 0; i < 30001; ++i)
        artists.push_back(i % 7 == 0 ? "\xC3\x89" "cole " + std::to_string(i) : "Band" + std::to_string(i) + "_");
    artists[14999] = "x \xC3\x89" "COLE";   // the last row of the first half
    artists[15000] = "\xC3\xA9" "cole";     // the first of the second
    artists[15001] = "x \xC3\xA9";            // "é" + "cole": a match only across two rows
    artists[15002] = "cole ab\xC3";          // and a broken character at the end of a text
    Dataset audio = AudioWith(artists);
    audio.SetFilter(Filter::Contains("Artist", "\xC3\xA9" "cole", Case::Ignore));
    audio.SetFiltered(true);
    Strings expected;
    for (const std::string& artist : artists)
        if (platform::text::ContainsIgnoreCase(artist, "\xC3\xA9" "cole"))
            expected.push_back(artist);
    // Multiples of 7 from 0 to 30000 give 4286 matches; the replacements add two and remove one,
    // so well over 4000 are expected.
    ASSERT_GT(expected.size(), 4000u);
    EXPECT_EQ(Column(audio, "Artist"), expected);
    // Changing the filter while filtered reapplies it; no row may match across a row boundary, so
    // none are visible.
    audio.SetFilter(Filter::Contains("Artist", "_B", Case::Ignore)); // "…_" + "Band…" across rows
    EXPECT_EQ(audio.RecordCount(), 0);
}

// Searches fold the case of every script: Cyrillic, Greek and Polish names are found whatever
// the case typed, also in a catalogue large enough to be folded in parts, among names that
// fold to more bytes (Ⱥ to ⱥ) or fewer (KELVIN SIGN to k), so that no place in the folded
// column drifts from its row.
TEST(DatasetFilters, SearchesFoldTheCaseOfEveryScript) {
    const std::string road = "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0";      // Дорога
    const std::string shadow = "\xCF\x83\xCE\xBA\xCE\xB9\xCE\xAC";                    // σκιά
    const std::string turtle = "\xC5\xBC\xC3\xB3\xC5\x82w";                            // żółw
    Strings artists;
    // Each block of 1000 rows holds one row of each searched name at positions 0, 1 and 2, so each
    // name occurs 24 times in 24000 rows. The rest alternate between two characters whose folded
    // forms differ in byte length from the originals.
    for (int i = 0; i < 24000; ++i) {
        if (i % 1000 == 0)
            artists.push_back(road + " " + std::to_string(i));
        else if (i % 1000 == 1)
            artists.push_back("\xCE\xA3\xCE\x9A\xCE\x99\xCE\x86 " + std::to_string(i)); // ΣΚΙΆ
        else if (i % 1000 == 2)
            artists.push_back("Stary \xC5\xBB\xC3\x93\xC5\x81W");                          // ŻÓŁW
        else
            artists.push_back((i % 2 ? "\xC8\xBA" : "\xE2\x84\xAA") + std::to_string(i)); // Ⱥ, KELVIN SIGN
    }
    Dataset audio = AudioWith(artists);
    audio.SetFiltered(true);
    const std::pair<std::string, std::string> searches[] = {
        {"\xD0\xB4\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", road},                   // дорога
        {"\xD0\x94\xD0\x9E\xD0\xA0\xD0\x9E\xD0\x93\xD0\x90", road},                   // ДОРОГА
        {road, road},
        {shadow, shadow},
        {"\xC5\xBB\xC3\xB3\xC5\x81W", turtle},                                           // ŻóŁW
        {"\xE2\xB1\xA5" "2", "\xC8\xBA"},                                                  // ⱥ2
        {"k23", "\xE2\x84\xAA"},
    };
    for (const auto& [typed, found] : searches) {
        SCOPED_TRACE(typed);
        audio.SetFilter(Filter::Contains("Artist", typed, Case::Ignore));
        Strings expected;
        for (const std::string& artist : artists)
            if (platform::text::ContainsIgnoreCase(artist, typed))
                expected.push_back(artist);
        // At least the 24 planted rows must match each search, and every expected row must hold
        // the name the search was meant to find.
        ASSERT_GE(expected.size(), 24u);
        EXPECT_EQ(Column(audio, "Artist"), expected);
        for (const std::string& artist : expected)
            ASSERT_TRUE(platform::text::ContainsIgnoreCase(artist, found)) << artist;
    }
    // Equality ignoring case matches all 24 rows of that name, whatever mix of cases is typed.
    audio.SetFilter(Filter::Equals("Artist", "STARY \xC5\xBC\xC3\xB3\xC5\x82w", Case::Ignore));
    EXPECT_EQ(audio.RecordCount(), 24);
}

// Without Case::Ignore, Equals keeps only the row spelled exactly Allow, not allow. A filter that
// matches nothing leaves the view empty and at Eof.
TEST(DatasetFilters, AccessListFiltersExactly) {
    Dataset access;
    access.LoadFromFile(Template("IPMan.xml"));
    for (const char* value : {"Allow", "allow", "Block"}) {
        access.Append();
        access.FieldByName("Access").SetString(value);
        access.Post();
    }
    access.SetFilter(Filter::Equals("Access", "Allow"));
    access.SetFiltered(true);
    EXPECT_EQ(access.RecordCount(), 1);
    access.SetFilter(Filter::Equals("Access", "Nothing"));
    EXPECT_TRUE(access.IsEmpty());
    EXPECT_TRUE(access.Eof());
}

// Sorting ignores case, and equal keys keep their insertion order: Alpha before ALPHA, beta before
// Beta. The descending index breaks ties by Row_ID descending, so Beta (5) comes before beta (1).
// Switching index keeps the cursor on gamma: position 5 ascending, 1 descending.
TEST(DatasetSorting, IndexesSortIgnoringCaseAndKeepTheRow) {
    Dataset audio = AudioWith({"beta", "Alpha", "gamma", "ALPHA", "Beta"});
    audio.AddIndex("Artist", {{"Artist"}});
    audio.AddIndex("ArtistDesc", {{"Artist", true}, {"Row_ID", true}});
    audio.AddIndex("Id", {{"Row_ID"}});
    audio.Locate("Artist", "gamma");
    audio.SetIndexName("Artist");
    EXPECT_EQ(audio.IndexName(), "Artist");
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"Alpha", "ALPHA", "beta", "Beta", "gamma"}));
    EXPECT_EQ(audio.FieldByName("Artist").AsString(), "gamma");
    EXPECT_EQ(audio.RecNo(), 5);
    audio.SetIndexName("ArtistDesc");
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"gamma", "Beta", "beta", "ALPHA", "Alpha"}));
    EXPECT_EQ(audio.RecNo(), 1);
    // Under the descending index the posted delta lands right after gamma, at position 2.
    audio.Append();
    audio.FieldByName("Artist").SetString("delta");
    audio.Post();
    EXPECT_EQ(audio.RecNo(), 2);
    EXPECT_THROW(audio.SetIndexName("Nope"), std::runtime_error);
    EXPECT_THROW(audio.AddIndex("Bad", {{"Nope"}}), std::runtime_error);
    // An empty index name returns to insertion order, with the appended row last.
    audio.SetIndexName("");
    EXPECT_EQ(Column(audio, "Artist"), (Strings{"beta", "Alpha", "gamma", "ALPHA", "Beta", "delta"}));
}

// Integers sort numerically, giving -1, 9, 10, 100 rather than text order. Dates sort by value,
// and a date given without milliseconds is accepted. Descending by date gives rows 10, 100, 9, -1.
TEST(DatasetSorting, NumbersAndDatesSortByValue) {
    Dataset table;
    table.CreateDataSet({FieldDef::Integer("N"), FieldDef::DateTime("D")});
    const std::pair<const char*, const char*> rows[] = {{"10", "20260103T00:00:00000"},
                                                        {"9", "20260101T00:00:00000"},
                                                        {"-1", "20251231T23:59:59999"},
                                                        {"100", "20260102T00:00:00"}};
    for (const auto& [n, d] : rows) {
        table.Append();
        table.FieldByName("N").SetString(n);
        table.FieldByName("D").SetString(d);
        table.Post();
    }
    table.AddIndex("N", {{"N"}});
    table.SetIndexName("N");
    EXPECT_EQ(Column(table, "N"), (Strings{"-1", "9", "10", "100"}));
    table.AddIndex("D", {{"D", true}});
    table.SetIndexName("D");
    EXPECT_EQ(Column(table, "N"), (Strings{"10", "100", "9", "-1"}));
}
