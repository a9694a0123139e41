#pragma once
// The six category lists beside the catalogues (AudioArtist.c1t, AudioAlbum.c1t,
// AudioGenre.c1t, AudioYear.c1t, VidCat.c1t, ImgCat.c1t): one distinct value per line, from
// which the web pages build their category trees.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Distinct values without regard to case; the spelling met first stays.
class CategoryList {
public:
    void Add(std::string_view value);
    void Clear() noexcept {
        values_.clear();
        folded_.clear();
    }
    // The values sorted as people read them (text/Collation.h), each line ended by CR LF.
    std::string SortedText() const;
    const std::vector<std::string>& Values() const noexcept { return values_; }

private:
    std::vector<std::string> values_;
    std::unordered_set<std::string> folded_; // lists reach thousands of artists
};

// Rebuilds the six lists in `appPath` from Audio.xml, Video.xml and Image.xml there. An error
// reading Audio.xml reaches the caller before any list is written; errors reading the video or
// image catalogue are passed over with the values collected until then. An error writing a list
// reaches the caller.
void WriteCategoryLists(const std::filesystem::path& appPath);

// The same for the running program's folder.
void WriteCategoryLists();

// Hears a catalogue that cannot be read: its path and the reader's words.
using UnreadableCatalogue = std::function<void(const std::filesystem::path&, const std::string&)>;

// As above, except that a catalogue that cannot be read goes to `onUnreadable` and the lists
// drawn from it keep what they held; the others are written all the same.
void WriteCategoryLists(const std::filesystem::path& appPath, const UnreadableCatalogue& onUnreadable);
