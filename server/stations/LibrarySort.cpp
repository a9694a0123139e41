/*
 * Turns the pages' sort text into sort keys and writes the descending form back, both based on the
 * one " DESC" suffix.
 */
#include "LibrarySort.h"

namespace {

constexpr std::string_view kDescending = " DESC";

std::string_view Trimmed(std::string_view name) {
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return name;
}

} // namespace

std::vector<platform::data::SortKey> LibrarySortKeys(std::string_view fieldNames) {
    std::vector<platform::data::SortKey> keys;
    while (!fieldNames.empty()) {
        const auto end = fieldNames.find(';');
        auto name = Trimmed(fieldNames.substr(0, end));
        // The suffix is case-sensitive and needs a name before it: "Title DESC" sorts descending,
        // "Title desc" becomes a column of that name, and " DESC" alone trims to a column named
        // "DESC".
        const bool descending = name.size() > kDescending.size() && name.ends_with(kDescending);
        if (descending)
            name = Trimmed(name.substr(0, name.size() - kDescending.size()));
        if (!name.empty())
            keys.push_back({std::string(name), descending});
        // When no ";" is left the loop ends, so "Artist;;Album DESC" gives Artist ascending, then
        // Album descending.
        fieldNames = end == std::string_view::npos ? std::string_view{} : fieldNames.substr(end + 1);
    }
    return keys;
}

std::string DescendingSortName(std::string_view field) {
    return std::string(field) + std::string(kDescending);
}
