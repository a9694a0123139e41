// Files in the form we write are read by a fast row reader; anything else goes through the
// general XML parser. Both must give the same table, or the same refusal.
#include "data/Dataset.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using platform::data::Dataset;

namespace {

constexpr const char* kHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"ID\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"On\" fieldtype=\"boolean\"/>"
    "</FIELDS><PARAMS AUTOINCVALUE=\"9\"/></METADATA><ROWDATA>";
constexpr const char* kTail = "</ROWDATA></DATAPACKET>";

// Every row as its values (nullopt for a null), or the error text.
struct Table {
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::string error;
    bool operator==(const Table&) const = default;
};

Table Read(const std::string& bytes) {
    Table table;
    try {
        Dataset dataset;
        dataset.LoadFromBytes(bytes);
        for (dataset.First(); !dataset.Eof(); dataset.Next()) {
            std::vector<std::optional<std::string>> row;
            for (std::size_t i = 0; i < dataset.FieldCount(); ++i) {
                auto field = dataset.FieldAt(i);
                row.push_back(field.IsNull() ? std::nullopt : std::optional(field.AsString()));
            }
            table.rows.push_back(std::move(row));
        }
    } catch (const std::exception& error) {
        table.error = "refused";
    }
    return table;
}

} // namespace

TEST(DatapacketReader, FastAndGeneralReadersAgree) {
    const std::vector<std::string> rowSets = {
        "",
        "<ROW ID=\"1\" Name=\"plain\" On=\"TRUE\"/>",
        "<ROW ID=\"1\" Name=\"a &amp; b &lt;c&gt; &quot;q&quot; &apos;\"/>  <ROW ID=\"2\"/>",
        "<ROW ID=\"3\" Name=\"line&#13;&#10;break&#9;tab\" On=\"FALSE\"/>",
        "<ROW name=\"case-blind\" id=\"4\"/>",
        "<ROW RowState=\"4\" ID=\"5\" Name=\"inserted\"/>",
        "<ROW ID=\"6\" Name=\"caf\xC3\xA9\" Unknown=\"ignored\"/>",
        "<ROW ID=\"x7\"/>",                  // not an integer: refused by both
        "<ROW ID=\"8\" On=\"maybe\"/>",      // not a boolean: refused by both
        "<ROW ID=\"9\" Name=\"unterminated/>", // broken XML: refused by both
    };
    for (const auto& rows : rowSets) {
        const std::string plain = kHead + rows + kTail;
        // A comment inside ROWDATA is outside the form we write: the general parser reads it.
        const std::string general = kHead + std::string("<!-- general -->") + rows + kTail;
        EXPECT_EQ(Read(plain), Read(general)) << rows;
    }
}

TEST(DatapacketReader, ValuesRoundTripThroughBothReaders) {
    Dataset dataset;
    dataset.LoadFromBytes(std::string(kHead) + kTail);
    dataset.Append();
    dataset.FieldByName("Name").SetString("<\"&'\r\n\t>");
    dataset.Post();
    const std::string saved = dataset.SaveToBytes();
    const auto fast = Read(saved);
    ASSERT_EQ(fast.rows.size(), 1u);
    EXPECT_EQ(fast.rows[0][1], std::optional<std::string>("<\"&'\r\n\t>"));
    std::string general = saved;
    general.insert(general.find("<ROWDATA>") + 9, "<!---->");
    EXPECT_EQ(Read(general), fast);
}
