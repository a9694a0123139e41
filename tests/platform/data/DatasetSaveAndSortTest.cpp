// Saves that stream the file in pieces write the same bytes as one piece, and sorts order rows
// exactly as comparing their values without regard to case does, ties in stored order.
#include "DatasetTestSupport.h"

#include "data/Datapacket.h"
#include "text/Collation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <unordered_set>

using namespace platform::data;
using datasettest::AudioWith;
using datasettest::Column;

namespace {

// Values that escape, values the writer mends, and stray bytes, among plain ones.
const std::vector<std::string> kOddArtists = {
    "AC/DC & \"Friends\" <live>", "Caf\xC3\xA9 \xE2\x82\xAC 5", "tab\there\nnew line\rreturn", "\x01\x1F control",
    "stray \xE9 byte", "\xF0\x9F\x8E\xB5 note", "\xEF\xBF\xBE not a character", "\xED\xA0\x80 half a pair",
    "'single' quotes", "", "del \x7F here",
};

// A table holding the odd values, a row longer than any piece, and enough rows to need many.
Dataset OddCatalogue() {
    std::vector<std::string> artists = kOddArtists;
    artists.push_back(std::string(200000, 'x') + "&end");
    for (int i = 0; i < 3000; ++i)
        artists.push_back(kOddArtists[i % kOddArtists.size()] + std::to_string(i));
    return AudioWith(artists);
}

} // namespace

TEST(DatasetSave, StreamedFileHoldsTheBytesOfTheWholeText) {
    testsupport::TempFolder folder;
    Dataset table = OddCatalogue();
    const std::string whole = table.SaveToBytes({.keepChangeLog = true});
    table.SaveToFile(folder / "Audio.xml", {.keepChangeLog = true});
    EXPECT_EQ(testsupport::ReadAll(folder / "Audio.xml"), whole);
    EXPECT_EQ(table.ChangeCount(), int(kOddArtists.size()) + 3001) << "the change log was kept";

    const std::string merged = table.SaveToBytes();
    table.SaveToFile(folder / "Audio.xml", {.declareUtf8 = true});
    const std::string declared = testsupport::ReadAll(folder / "Audio.xml");
    constexpr std::string_view plain = "<?xml version=\"1.0\" standalone=\"yes\"?>";
    EXPECT_EQ(declared.substr(0, 55), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    EXPECT_EQ(declared.substr(55), merged.substr(plain.size()));
    EXPECT_EQ(table.ChangeCount(), 0);
}

// The escapes as they stand in the file, written whatever the size of the pieces.
TEST(DatasetSave, OddCharactersAreWrittenTheSameWhateverThePieceSize) {
    Dataset table = AudioWith(kOddArtists);
    const std::string bytes = table.SaveToBytes();
    for (const char* expected : {
             "Artist=\"AC/DC &amp; &quot;Friends&quot; &lt;live&gt;\"", "Artist=\"Caf\xC3\xA9 \xE2\x82\xAC 5\"",
             "Artist=\"tab&#9;here&#10;new line&#13;return\"", "Artist=\"\xEF\xBF\xBD\xEF\xBF\xBD control\"",
             "Artist=\"stray \xC3\xA9 byte\"", "Artist=\"\xF0\x9F\x8E\xB5 note\"",
             "Artist=\"\xEF\xBF\xBD not a character\"", "Artist=\"\xEF\xBF\xBD half a pair\"",
             "Artist=\"'single' quotes\"", "Artist=\"\"", "Artist=\"del &#127; here\""})
        EXPECT_NE(bytes.find(expected), std::string::npos) << expected;

    const Datapacket packet = ParseDatapacket(OddCatalogue().SaveToBytes());
    std::unordered_set<std::uint64_t> inserted; // every third row carries its RowState
    for (std::size_t at = 0; at < packet.rows.size(); at += 3)
        inserted.insert(packet.rows[at]->Key());
    const PacketContent content{*packet.schema, packet.params, packet.rows, &inserted};
    // One piece larger than the file: written in one run on one thread.
    std::string whole;
    WriteDatapacket(content, [&](std::string_view piece) { whole += piece; }, 8 << 20);
    ASSERT_LT(whole.size(), std::size_t(8 << 20));
    ASSERT_NE(whole.find("<ROW RowState=\"4\""), std::string::npos);
    EXPECT_EQ(WriteDatapacket(content), whole);
    for (const std::size_t pieceBytes : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(65536)}) {
        SCOPED_TRACE(pieceBytes);
        std::string joined;
        std::size_t pieces = 0;
        WriteDatapacket(content, [&](std::string_view piece) {
            EXPECT_FALSE(piece.empty());
            joined += piece;
            ++pieces;
        }, pieceBytes);
        EXPECT_EQ(joined, whole);
        EXPECT_GT(pieces, 1u);
    }
}

namespace {

// Values that tie, in one spelling or two (NFC "É" and NFD "E" + U+0301), values that differ by
// case only, letters outside ASCII, stray bytes and empty ones.
const std::vector<std::string> kSortValues = {
    "beta", "Alpha", "\xC3\x89t\xC3\xA9", "alpha", "", "\xC3\xA9t\xC3\xA9", "ALPHA", "zeta", "\xC3", "Zeta",
    "\x80 stray", "etc", "\xC3\x89T\xC3\x89", "alpha2", "[bracket", "`tick", "", "\xF0\x9F\x8E\xB5", "Beta",
    "E\xCC\x81t\xC3\xA9", "Alpha",
};

// The stored places of `values` in the order of comparing them one pair at a time: stable, by
// CompareForSort, reversed for a descending sort.
std::vector<std::string> ReferenceOrder(const std::vector<std::string>& values, bool descending) {
    std::vector<std::size_t> places(values.size());
    std::iota(places.begin(), places.end(), 0);
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        const int c = platform::text::CompareForSort(values[a], values[b]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<std::string> ordered;
    for (const std::size_t place : places)
        ordered.push_back(values[place] + " #" + std::to_string(place + 1));
    return ordered;
}

std::vector<std::string> SortedWithIds(Dataset& table) {
    std::vector<std::string> ordered;
    for (const auto& [artist, id] : [&] {
             std::vector<std::pair<std::string, std::string>> pairs;
             const auto artists = Column(table, "Artist");
             const auto ids = Column(table, "Row_ID");
             for (std::size_t i = 0; i < artists.size(); ++i)
                 pairs.emplace_back(artists[i], ids[i]);
             return pairs;
         }())
        ordered.push_back(artist + " #" + id);
    return ordered;
}

} // namespace

TEST(DatasetSort, TextOrderAndTiesAreThoseOfComparingEachPair) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        Dataset table = AudioWith(kSortValues);
        table.AddIndex("ByArtist", {{"Artist", descending}});
        table.SetIndexName("ByArtist");
        EXPECT_EQ(SortedWithIds(table), ReferenceOrder(kSortValues, descending));
    }
}

// A large column is keyed in two parts at once: its order is still that of comparing each
// pair, wherever a value falls.
TEST(DatasetSort, ALargeColumnSortsAsComparingEachPair) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < 30001; ++i)
        values.push_back(kSortValues[(i * 7) % kSortValues.size()] + std::to_string(i % 97));
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        Dataset table = AudioWith(values);
        table.AddIndex("ByArtist", {{"Artist", descending}});
        table.SetIndexName("ByArtist");
        EXPECT_EQ(SortedWithIds(table), ReferenceOrder(values, descending));
    }
}

TEST(DatasetSort, ASecondKeyBreaksTiesOfTheFirst) {
    Dataset table = AudioWith({"b", "a", "a", "b", "a"});
    const char* albums[] = {"x", "\xC3\xA9", "e\xCC\x81", "X", "w"}; // é in its two spellings
    table.First();
    for (const char* album : albums) {
        table.Edit();
        table.FieldByName("Album").SetString(album);
        table.Post();
        table.Next();
    }
    table.AddIndex("ByArtistAlbum", {{"Artist"}, {"Album", true}});
    table.SetIndexName("ByArtistAlbum");
    // a/é (2 and 3) tie on both keys and keep their stored order; case orders b/x and b/X.
    EXPECT_EQ(Column(table, "Row_ID"), (std::vector<std::string>{"5", "2", "3", "4", "1"}));
}
