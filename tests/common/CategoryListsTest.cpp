#include "CategoryLists.h"
#include "data/Dataset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

using platform::data::Dataset;

namespace {

std::string Template(const char* name) {
    return testsupport::ReadAll(std::filesystem::path(HALVIK_TEMPLATES_DIR) / name);
}

// Writes a catalogue from its template with rows given as column -> value maps.
void WriteCatalogue(const testsupport::TempFolder& folder, const char* name,
                    const std::vector<std::map<std::string, std::string>>& rows) {
    Dataset table;
    table.LoadFromBytes(Template(name));
    for (const auto& row : rows) {
        table.Append();
        for (const auto& [field, value] : row)
            table.FieldByName(field).SetString(value);
        table.Post();
    }
    table.SaveToFile(folder / name);
}

std::string List(const testsupport::TempFolder& folder, const char* name) {
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    return testsupport::ReadAll(folder / name);
}

} // namespace

TEST(CategoryLists, DistinctIgnoringCaseInFirstSpellingSortedWithCrLf) {
    testsupport::TempFolder folder;
    WriteCatalogue(folder, "Audio.xml",
                   {{{"Artist", "beta"}, {"Genre", "Rock"}, {"Year", "1999"}, {"Album", "X"}},
                    {{"Artist", "Alpha"}, {"Genre", "rock"}, {"Year", ""}, {"Album", "x"}},
                    {{"Artist", "ALPHA"}, {"Genre", "ROCK"}, {"Album", "a"}}});
    WriteCategoryLists(folder.path());
    EXPECT_EQ(List(folder, "AudioArtist.c1t"), "Alpha\r\nbeta\r\n");
    EXPECT_EQ(List(folder, "AudioGenre.c1t"), "Rock\r\n");
    // An empty value is a value like any other and sorts first; a null reads as empty.
    EXPECT_EQ(List(folder, "AudioYear.c1t"), "\r\n1999\r\n");
    EXPECT_EQ(List(folder, "AudioAlbum.c1t"), "a\r\nX\r\n");
    EXPECT_EQ(List(folder, "VidCat.c1t"), "");
    EXPECT_EQ(List(folder, "ImgCat.c1t"), "");
}

// One value however it is spelled (NFC or NFD, "ß" or "SS"), listed in Unicode's root order.
TEST(CategoryLists, ValuesThatLookTheSameAreOneAndListInTheRootOrder) {
    CategoryList list;
    for (const char* value : {"zebra", "Stra\xC3\x9F" "e", "apple", "Cafe\xCC\x81", "\xC3\x84pfel", "STRASSE",
                              "Caf\xC3\xA9", "Banana"})
        list.Add(value);
    EXPECT_EQ(list.SortedText(), "\xC3\x84pfel\r\napple\r\nBanana\r\nCafe\xCC\x81\r\nStra\xC3\x9F" "e\r\nzebra\r\n");
}

TEST(CategoryLists, MissingAudioCatalogueGivesEmptyAudioLists) {
    testsupport::TempFolder folder;
    WriteCatalogue(folder, "Video.xml", {{{"Category", "Holidays"}}, {{"Category", "Films"}}});
    WriteCatalogue(folder, "Image.xml", {{{"Category", "Cats/"}}});
    WriteCategoryLists(folder.path());
    for (const char* name : {"AudioArtist.c1t", "AudioAlbum.c1t", "AudioGenre.c1t", "AudioYear.c1t"})
        EXPECT_EQ(List(folder, name), "") << name;
    EXPECT_EQ(List(folder, "VidCat.c1t"), "Films\r\nHolidays\r\n");
    EXPECT_EQ(List(folder, "ImgCat.c1t"), "Cats/\r\n");
}

TEST(CategoryLists, DamagedAudioCatalogueRaisesAndWritesNothing) {
    testsupport::TempFolder folder;
    folder.Write("Audio.xml", "<DATAPACKET><broken");
    folder.Write("AudioGenre.c1t", "old\r\n");
    EXPECT_ANY_THROW(WriteCategoryLists(folder.path()));
    EXPECT_EQ(List(folder, "AudioGenre.c1t"), "old\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "VidCat.c1t"));
}

TEST(CategoryLists, DamagedVideoCatalogueIsPassedOver) {
    testsupport::TempFolder folder;
    folder.Write("Video.xml", "not a datapacket");
    WriteCatalogue(folder, "Image.xml", {{{"Category", "Pets/"}}});
    EXPECT_NO_THROW(WriteCategoryLists(folder.path()));
    EXPECT_EQ(List(folder, "VidCat.c1t"), "");
    EXPECT_EQ(List(folder, "ImgCat.c1t"), "Pets/\r\n");
}

TEST(CategoryLists, CataloguesAndListsAreMatchedWithoutRegardToCase) {
    testsupport::TempFolder folder;
    Dataset video;
    video.LoadFromBytes(Template("Video.xml"));
    video.Append();
    video.FieldByName("Category").SetString("Music");
    video.Post();
    video.SaveToFile(folder / "video.xml"); // as the server exports it
    folder.Write("vidcat.c1t", "stale\r\n");  // as the web pages name it
    WriteCategoryLists(folder.path());
    EXPECT_EQ(List(folder, "vidcat.c1t"), "Music\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "VidCat.c1t"));
}
