// What a catalogue holds must stay readable by any XML 1.0 reader, and one stray byte in a file
// must not change the texts around it.
#include "data/Datapacket.h"
#include "data/Dataset.h"
#include "data/IniFile.h"
#include "support/TempFolder.h"

#include <expat.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using platform::data::Dataset;

namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>";
constexpr const char* kTail = "</ROWDATA></DATAPACKET>";

// Expat, a strict XML 1.0 parser: empty when `bytes` is well-formed, else its complaint.
std::string StrictXmlError(const std::string& bytes) {
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              &XML_ParserFree);
    if (XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK)
        return "";
    return XML_ErrorString(XML_GetErrorCode(parser.get()));
}

std::vector<std::string> Names(Dataset& dataset) {
    std::vector<std::string> names;
    for (dataset.First(); !dataset.Eof(); dataset.Next())
        names.push_back(dataset.FieldByName("Name").AsString());
    return names;
}

} // namespace

TEST(DatapacketCharacters, WrittenFilesHoldOnlyCharactersXmlAllows) {
    struct Case {
        const char* value;
        const char* reread;
    };
    const Case cases[] = {
        {"Bell\x07" "End", "Bell\xEF\xBF\xBD" "End"},
        {"\x01\x1F", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Tab\tLF\nCR\r", "Tab\tLF\nCR\r"},
        {"Lone \xED\xA0\x80 surrogate", "Lone \xEF\xBF\xBD surrogate"},
        {"Not \xEF\xBF\xBE or \xEF\xBF\xBF", "Not \xEF\xBF\xBD or \xEF\xBF\xBD"},
        {"Bj\xF6rk", "Bj\xC3\xB6rk"}, // a stray byte is written as the character it is read as
        {"\"<&>\" \xE2\x82\xAC \xF0\x9F\x8E\xB5 \x7F", "\"<&>\" \xE2\x82\xAC \xF0\x9F\x8E\xB5 \x7F"},
    };
    for (const auto& c : cases) {
        Dataset table;
        table.LoadFromBytes(std::string(kHead) + kTail);
        table.Append();
        table.FieldByName("Name").SetString(c.value);
        table.Post();
        const std::string bytes = table.SaveToBytes();
        EXPECT_EQ(StrictXmlError(bytes), "") << c.value << "\n" << bytes;
        Dataset again;
        again.LoadFromBytes(bytes);
        EXPECT_EQ(Names(again), std::vector<std::string>{c.reread}) << c.value;
        // The scanner leaves out the names that would not come back as they are.
        EXPECT_EQ(platform::data::IsStorableText(c.value), std::string(c.value) == c.reread) << c.value;
    }
}

// A name that is not UTF-8 once garbled every other text of the catalogue at its next load, and
// the garbling grew with each save.
TEST(DatapacketCharacters, AStrayByteChangesOnlyItself) {
    const std::string file = std::string(kHead) + "<ROW Name=\"Bj\xC3\xB6rk\"/><ROW Name=\"\xFF\xFE.mp3\"/>" +
                             "<ROW Name=\"Caf\xE9 \xE2\x80\x93 Sigur R\xC3\xB3s\"/>" + kTail;
    Dataset table;
    table.LoadFromBytes(file);
    const std::vector<std::string> expected = {"Bj\xC3\xB6rk", "\xC3\xBF\xC3\xBE.mp3",
                                               "Caf\xC3\xA9 \xE2\x80\x93 Sigur R\xC3\xB3s"};
    EXPECT_EQ(Names(table), expected);
    for (int cycle = 0; cycle < 3; ++cycle) {
        Dataset again;
        again.LoadFromBytes(table.SaveToBytes());
        EXPECT_EQ(Names(again), expected) << "cycle " << cycle;
        table = std::move(again);
    }
}

TEST(DatapacketCharacters, IniFileReadsAStrayByteOnItsOwn) {
    testsupport::TempFolder folder;
    const auto path = folder.Write("main.ini", "[Music]\r\nArtist=Bj\xC3\xB6rk\r\nFile=\xFF.mp3\r\n");
    platform::data::IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Music", "Artist", ""), "Bj\xC3\xB6rk");
    EXPECT_EQ(ini.ReadString("Music", "File", ""), "\xC3\xBF.mp3");
    ini.WriteString("Music", "Other", "x");
    EXPECT_EQ(platform::data::IniFile(path).ReadString("Music", "Artist", ""), "Bj\xC3\xB6rk");
}
