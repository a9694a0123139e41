#pragma once
// The six category lists beside the catalogues (AudioArtist.c1t, AudioAlbum.c1t,
// AudioGenre.c1t, AudioYear.c1t, VidCat.c1t, ImgCat.c1t): one distinct value per line, from
// which the web pages build their category trees.

#include <filesystem>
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
