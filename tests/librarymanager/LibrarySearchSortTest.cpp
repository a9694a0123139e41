// The search box, title-click sorting, the open dialog's filter, column sizing and shift-click
// ranges of the library manager.
#include "ColumnSizing.h"
#include "support/CaseName.h"
#include "FileTypes.h"
#include "LibraryFilter.h"
#include "LibraryFixture.h"
#include "OpenFilter.h"
#include "RangeSelection.h"
#include "TitleSort.h"

#include <gtest/gtest.h>

namespace {

std::vector<CatalogueRow> AudioRows() {
    return {
        {{"Artist", "Abba"}, {"Song", "Waterloo"}, {"Album", "Gold"}, {"FileName", "waterloo.mp3"}},
        {{"Artist", "Blur"}, {"Song", "Song 2"}, {"Album", "Blur"}, {"FileName", "song2.mp3"}},
        {{"Artist", "Sinead O'Connor"}, {"Song", "Nothing"}, {"Album", "I Do Not"}, {"FileName", "n.mp3"}},
        {{"Artist", "Cher"}, {"Song", "Believe"}, {"Album", "100%"}, {"FileName", "believe.wav"}},
    };
}

struct FilterCase {
    int kind;
    std::string text;
    std::vector<std::string> expectedNames;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << "kind " << c.kind << " text [" << c.text << "]"; }

class LibraryFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LibraryFilterTest, KeepsTheRowsThatContainTheText) {
    const FilterCase& c = GetParam();
    LibraryProgramFolder program;
    if (c.kind == AudioKind) {
        program.WriteCatalogue(AudioKind, AudioRows());
    } else {
        program.WriteCatalogue(c.kind, {{{"Filename", "Holiday.avi"}, {"Category", "Sea"}},
                                        {{"Filename", "o'brien's party.avi"}, {"Category", "holiday"}},
                                        {{"Filename", "garden.avi"}, {"Category", "x"}}});
    }
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(c.kind, program.Folder().path()));
    ApplyLibraryFilter(library.Data(), c.kind, c.text);
    EXPECT_EQ(ColumnOf(library.Data(), "FileName"), c.expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    PerKind, LibraryFilterTest,
    ::testing::Values(
        // Artist, file name, album and song, ignoring case.
        FilterCase{AudioKind, "ABBA", {"waterloo.mp3"}},
        FilterCase{AudioKind, "song", {"song2.mp3"}},
        FilterCase{AudioKind, "gold", {"waterloo.mp3"}},
        FilterCase{AudioKind, ".WAV", {"believe.wav"}},
        FilterCase{AudioKind, "believe", {"believe.wav"}},
        // Quotes and wildcard characters are plain text.
        FilterCase{AudioKind, "O'Connor", {"n.mp3"}},
        FilterCase{AudioKind, "'", {"n.mp3"}},
        FilterCase{AudioKind, "%", {"believe.wav"}},
        FilterCase{AudioKind, "_", {}},
        FilterCase{AudioKind, "", {"waterloo.mp3", "song2.mp3", "n.mp3", "believe.wav"}},
        // Video and images look at the file name only, not the category.
        FilterCase{VideoKind, "holiday", {"Holiday.avi"}},
        FilterCase{VideoKind, "'s", {"o'brien's party.avi"}},
        FilterCase{VideoKind, "", {"Holiday.avi", "o'brien's party.avi", "garden.avi"}},
        FilterCase{ImageKind, "GARDEN", {"garden.avi"}},
        FilterCase{ImageKind, "", {"Holiday.avi", "o'brien's party.avi", "garden.avi"}}),
                         testsupport::NumberedBy<&FilterCase::text>{});

// Texts that look the same find each other: both spellings of an accented letter (one
// character, or the letter and its combining accent), and full case folding ("ß" is "ss").
std::vector<CatalogueRow> SpelledRows() {
    return {
        {{"Artist", "Caf\xC3\xA9 del Mar"}, {"FileName", "nfc-1.mp3"}},       // Café, one character
        {{"Artist", "Cafe\xCC\x81 del Mar"}, {"FileName", "nfd-1.mp3"}},      // e + U+0301
        {{"Artist", "cafe"}, {"FileName", "plain.mp3"}},
        {{"Song", "Stra\xC3\x9F" "e"}, {"FileName", "street.mp3"}},
        {{"Album", "Noe\xCC\x88l"}, {"FileName", "nfd-2.mp3"}},                // Noël, e + U+0308
        {{"Song", "ti\xE1\xBA\xBFng vi\xE1\xBB\x87t"}, {"FileName", "viet.mp3"}}, // tiếng việt, NFC
        {{"Artist", "\xC4\xB0stanbul"}, {"FileName", "istanbul.mp3"}},            // İstanbul
    };
}

class LibraryFilterSpellingTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(LibraryFilterSpellingTest, FindsEitherSpellingAndFullyFoldedCase) {
    const FilterCase& c = GetParam();
    LibraryProgramFolder program;
    program.WriteCatalogue(c.kind, SpelledRows());
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(c.kind, program.Folder().path()));
    ApplyLibraryFilter(library.Data(), c.kind, c.text);
    EXPECT_EQ(ColumnOf(library.Data(), "FileName"), c.expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryFilterSpellingTest,
    ::testing::Values(
        FilterCase{AudioKind, "caf\xC3\xA9", {"nfc-1.mp3", "nfd-1.mp3"}},
        FilterCase{AudioKind, "CAFE\xCC\x81", {"nfc-1.mp3", "nfd-1.mp3"}},
        FilterCase{AudioKind, "cafe", {"plain.mp3"}},               // accents count
        FilterCase{AudioKind, "strasse", {"street.mp3"}},
        FilterCase{AudioKind, "STRASSE", {"street.mp3"}},
        FilterCase{AudioKind, "stra\xC3\x9F" "e", {"street.mp3"}},
        FilterCase{AudioKind, "NO\xC3\x8BL", {"nfd-2.mp3"}},    // NOËL typed as one character
        FilterCase{AudioKind, "tie\xCC\x82\xCC\x81ng vie\xCC\xA3\xCC\x82t", {"viet.mp3"}}, // typed in NFD
        FilterCase{AudioKind, "istanbul", {"istanbul.mp3"}},        // the file name, not İstanbul
        FilterCase{AudioKind, "\xC4\xB0stanbul", {"istanbul.mp3"}},
        FilterCase{AudioKind, "i\xCC\x87stanbul", {"istanbul.mp3"}}),
    testsupport::NumberedBy<&FilterCase::text>{});

TEST(LibraryFilter, AnEmptyTextSwitchesAnEarlierFilterOff) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, AudioRows());
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    ApplyLibraryFilter(library.Data(), AudioKind, "abba");
    EXPECT_EQ(library.Data().RecordCount(), 1);
    ApplyLibraryFilter(library.Data(), AudioKind, "");
    EXPECT_FALSE(library.Data().Filtered());
    EXPECT_EQ(library.Data().RecordCount(), 4);
}

TEST(TitleSort, ClicksSortAscendingThenToggleAndEachIndexIsMadeOnce) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, AudioRows());
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    auto& data = library.Data();
    const int artist = static_cast<int>(*data.FieldIndex("Artist"));
    const int song = static_cast<int>(*data.FieldIndex("Song"));
    TitleSort sort;

    EXPECT_EQ(sort.TitleClick(data, artist, "Artist"), "ArtistAscIndex");
    EXPECT_EQ(ColumnOf(data, "Artist"),
              (std::vector<std::string>{"Abba", "Blur", "Cher", "Sinead O'Connor"}));
    EXPECT_EQ(sort.TitleClick(data, artist, "Artist"), "ArtistDescIndex");
    EXPECT_TRUE(sort.SortDescending());
    EXPECT_EQ(ColumnOf(data, "Artist"),
              (std::vector<std::string>{"Sinead O'Connor", "Cher", "Blur", "Abba"}));
    EXPECT_EQ(sort.TitleClick(data, artist, "Artist"), "ArtistAscIndex");
    EXPECT_EQ(sort.TitleClick(data, song, "Song"), "SongAscIndex");
    EXPECT_EQ(ColumnOf(data, "Song"),
              (std::vector<std::string>{"Believe", "Nothing", "Song 2", "Waterloo"}));
    EXPECT_EQ(sort.TitleClick(data, artist, "Artist"), "ArtistAscIndex");
    EXPECT_EQ(sort.SortColumn(), artist);
    EXPECT_EQ(sort.Indexes(), (std::set<std::string>{"ArtistAscIndex", "ArtistDescIndex", "SongAscIndex"}));
}

TEST(TitleSort, CaseDoesNotSeparateValues) {
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, {{{"Artist", "beta"}}, {{"Artist", "Alpha"}}, {{"Artist", "ALPHA2"}}});
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    TitleSort sort;
    sort.TitleClick(library.Data(), 1, "Artist");
    EXPECT_EQ(ColumnOf(library.Data(), "Artist"), (std::vector<std::string>{"Alpha", "ALPHA2", "beta"}));
}

// A mixed list sorts in Unicode's root order: letters first, then accents, case only between
// otherwise equal texts; both spellings of one text sort as one (their stored order kept).
TEST(TitleSort, AMixedListSortsInTheRootOrderBothWays) {
    const std::vector<std::string> artists = {
        "zebra", "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "\xC4\xB0stanbul", "istanbul", "Banana", "\xC3\xA9" "clair",
        "eclair", "Eclair", "apple", "Apple", "\xC3\x84pfel", "Caf\xC3\xA9", "Cafe\xCC\x81", "cafe",
        "Stra\xC3\x9F" "e", "Strasse", "\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82",
        "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xE5\xA4\x9C\xE7\xA9\xBA"};
    std::vector<CatalogueRow> rows;
    for (const auto& artist : artists)
        rows.push_back({{"Artist", artist}});
    LibraryProgramFolder program;
    program.WriteCatalogue(AudioKind, rows);
    LibraryCatalogue library;
    ASSERT_TRUE(library.Open(AudioKind, program.Folder().path()));
    const std::vector<std::string> ascending = {
        "\xC3\x84pfel", "apple", "Apple", "Banana", "cafe", "Caf\xC3\xA9", "Cafe\xCC\x81", "eclair", "Eclair",
        "\xC3\xA9" "clair", "istanbul", "\xC4\xB0stanbul", "Strasse", "Stra\xC3\x9F" "e", "zebra",
        "\xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "\xCE\x9F\xCE\xB4\xCF\x85\xCF\x83\xCF\x83\xCE\xAD\xCE\xB1\xCF\x82",
        "\xD0\x94\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB3\xD0\xB0", "\xE5\xA4\x9C\xE7\xA9\xBA"};
    TitleSort sort;
    sort.TitleClick(library.Data(), 1, "Artist");
    EXPECT_EQ(ColumnOf(library.Data(), "Artist"), ascending);
    sort.TitleClick(library.Data(), 1, "Artist");
    std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
    std::swap(descending[12], descending[13]); // the two spellings of Café keep their stored order
    EXPECT_EQ(ColumnOf(library.Data(), "Artist"), descending);
}

TEST(OpenFilter, TemplateAudioTypesGiveTheExactText) {
    LibraryProgramFolder program;
    EXPECT_EQ(BuildOpenFilter(AudioKind, program.Paths().MainIniFile),
              "All Audio files (*.MP3;*.WAV;*.MID)| *.MP3;*.WAV;*.MID|MP3 Files (*.MP3)|*.MP3|"
              "WAV Files (*.WAV)|*.WAV|MID Files (*.MID)|*.MID");
    EXPECT_EQ(BuildOpenFilter(ImageKind, program.Paths().MainIniFile).substr(0, 47),
              "All Image files (*.JPG;*.JPEG;*.BMP;*.GIF;*.PNG");
}

TEST(OpenFilter, KindWithoutTypesStillNamesTheKind) {
    LibraryProgramFolder program;
    SaveFileTypeLines(VideoKind, {}, program.Paths().MainIniFile);
    EXPECT_EQ(BuildOpenFilter(VideoKind, program.Paths().MainIniFile), "All Video files ()| ");
}

TEST(ColumnSizing, TheFlexibleColumnTakesTheSpareWidthButKeepsItsMinimum) {
    std::vector<GridColumn> columns{{100, 0}, {50, 0}, {200, 40}};
    AutoSizeColumnWidths(columns, {500, true, true});
    // 500 - (350 + 3 lines + 11 indicator) = 136 spare.
    EXPECT_EQ(columns[2].Width, 336);
    EXPECT_EQ(columns[0].Width, 100);

    std::vector<GridColumn> narrow{{100, 0}, {50, 0}, {200, 40}};
    AutoSizeColumnWidths(narrow, {150, true, true});
    EXPECT_EQ(narrow[2].Width, 40);
}

TEST(ColumnSizing, SpareWidthIsSharedWithTruncation) {
    std::vector<GridColumn> columns{{10, 5}, {10, 5}};
    AutoSizeColumnWidths(columns, {27, false, false}); // 7 spare, 3 each
    EXPECT_EQ(columns[0].Width, 13);
    EXPECT_EQ(columns[1].Width, 13);
    std::vector<GridColumn> shrinking{{30, 5}, {30, 5}};
    AutoSizeColumnWidths(shrinking, {57, false, false}); // -3 spare: -1 each
    EXPECT_EQ(shrinking[0].Width, 29);
}

TEST(RangeSelection, ShiftClickRanges) {
    EXPECT_FALSE(ShiftClickRange(0, 5)); // no earlier plain click
    EXPECT_FALSE(ShiftClickRange(4, 4));
    const auto below = ShiftClickRange(3, 7);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->First, 3);
    EXPECT_EQ(below->Last, 6);
    EXPECT_EQ(below->EndOn, 7);
    const auto above = ShiftClickRange(7, 3);
    ASSERT_TRUE(above);
    EXPECT_EQ(above->First, 3);
    EXPECT_EQ(above->Last, 6);
    EXPECT_EQ(above->EndOn, 7);
}

} // namespace
