/*
 * Builds the category lists (artists, albums, genres, years, video and image categories) from the
 * catalogues and writes each as sorted CR LF text, replacing the file through WriteFileAtomic.
 * Collect is the one reader: it skips a catalogue that is not a regular file, resolves every
 * requested field before touching any row, and feeds each row's value for that field into its
 * CategoryList. The three WriteCategoryLists overloads differ only in what a read error does: it
 * propagates for Audio.xml, is swallowed for video and image, or is reported to a callback.
 */
#include "CategoryLists.h"

#include "AppPaths.h"
#include "data/Dataset.h"
#include "files/AtomicFile.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"
#include "text/Collation.h"

#include <algorithm>

using platform::data::Dataset;

void CategoryList::Add(std::string_view value) {
    // The folded spelling is the set key, so "ABBA" then "Abba" keeps only "ABBA"; insert's second
    // is false for the repeat and values_ is left alone.
    if (folded_.insert(platform::text::FoldCase(value)).second)
        values_.emplace_back(value);
}

std::string CategoryList::SortedText() const {
    // Sorting a copy keeps values_ in the order values were first met; stable_sort leaves values
    // that collate equal in that order too.
    std::vector<std::string> sorted = values_;
    std::stable_sort(sorted.begin(), sorted.end(), platform::text::LessForSort{});
    std::string text;
    for (const auto& value : sorted) {
        text += value;
        // Every line, the last included, ends in CR LF; an empty list gives an empty string.
        text += "\r\n";
    }
    return text;
}

namespace {

std::filesystem::path Existing(const std::filesystem::path& appPath, const char* name) {
    return platform::files::ResolveNoCase(appPath / name);
}

bool CatalogueExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void WriteList(const std::filesystem::path& appPath, const char* name, const CategoryList& list) {
    platform::files::WriteFileAtomic(Existing(appPath, name), list.SortedText());
}

// Collects `field` of every row of the catalogue `name`; errors pass to the caller.
void Collect(const std::filesystem::path& appPath, const char* name,
             std::vector<std::pair<const char*, CategoryList*>> columns) {
    const auto path = Existing(appPath, name);
    // A missing catalogue is not an error: the lists stay empty and the callers still write them,
    // leaving empty list files.
    if (!CatalogueExists(path))
        return;
    Dataset catalogue;
    catalogue.LoadFromFile(path);
    // All field indexes are resolved first, so a missing field throws before any list receives a
    // value.
    std::vector<std::pair<std::size_t, CategoryList*>> indexes;
    for (const auto& [field, list] : columns) {
        const auto index = catalogue.FieldIndex(field);
        if (!index)
            throw std::runtime_error(std::string(name) + ": field '" + field + "' not found");
        indexes.emplace_back(*index, list);
    }
    // Each row adds one value to every requested list, in row order, which is the order Add keeps
    // first spellings.
    for (const auto& row : catalogue.Rows()) {
        for (const auto& [index, list] : indexes)
            list->Add(row.AsString(index));
    }
}

void CollectQuietly(const std::filesystem::path& appPath, const char* name, const char* field,
                    CategoryList& list) {
    try {
        // A field missing from the catalogue throws before any row is read, so that list is
        // written empty; a failure partway through the rows keeps what was added before it.
        Collect(appPath, name, {{field, &list}});
    } catch (const std::exception&) {
        // A damaged video or image catalogue still yields the list of what was read.
    }
}

} // namespace

void WriteCategoryLists(const std::filesystem::path& appPath) {
    CategoryList artists, albums, genres, years;
    Collect(appPath, "Audio.xml",
            {{"Artist", &artists}, {"Album", &albums}, {"Genre", &genres}, {"Year", &years}});
    WriteList(appPath, "AudioArtist.c1t", artists);
    WriteList(appPath, "AudioAlbum.c1t", albums);
    WriteList(appPath, "AudioGenre.c1t", genres);
    WriteList(appPath, "AudioYear.c1t", years);

    CategoryList videoCategories;
    CollectQuietly(appPath, "Video.xml", "Category", videoCategories);
    WriteList(appPath, "VidCat.c1t", videoCategories);

    CategoryList imageCategories;
    CollectQuietly(appPath, "Image.xml", "Category", imageCategories);
    WriteList(appPath, "ImgCat.c1t", imageCategories);
}

// Uses the program folder from AppPaths().
void WriteCategoryLists() { WriteCategoryLists(AppPaths().AppPath); }

namespace {

// Collects from the catalogue `name`; false (told to `onUnreadable`) when it cannot be read.
bool CollectOrTell(const std::filesystem::path& appPath, const char* name,
                   std::vector<std::pair<const char*, CategoryList*>> columns,
                   const UnreadableCatalogue& onUnreadable) {
    // On failure the lists may hold part of the rows, but the caller writes nothing for that
    // catalogue, so its list files keep their earlier contents.
    try {
        Collect(appPath, name, std::move(columns));
        return true;
    } catch (const std::exception& error) {
        // An empty callback is allowed; the failure is then only signalled by the false result.
        if (onUnreadable)
            onUnreadable(Existing(appPath, name), error.what());
        return false;
    }
}

} // namespace

void WriteCategoryLists(const std::filesystem::path& appPath, const UnreadableCatalogue& onUnreadable) {
    CategoryList artists, albums, genres, years;
    if (CollectOrTell(appPath, "Audio.xml",
                      {{"Artist", &artists}, {"Album", &albums}, {"Genre", &genres}, {"Year", &years}},
                      onUnreadable)) {
        WriteList(appPath, "AudioArtist.c1t", artists);
        WriteList(appPath, "AudioAlbum.c1t", albums);
        WriteList(appPath, "AudioGenre.c1t", genres);
        WriteList(appPath, "AudioYear.c1t", years);
    }
    CategoryList videoCategories;
    if (CollectOrTell(appPath, "Video.xml", {{"Category", &videoCategories}}, onUnreadable))
        WriteList(appPath, "VidCat.c1t", videoCategories);
    CategoryList imageCategories;
    if (CollectOrTell(appPath, "Image.xml", {{"Category", &imageCategories}}, onUnreadable))
        WriteList(appPath, "ImgCat.c1t", imageCategories);
}
