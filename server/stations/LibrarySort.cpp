#include "LibrarySort.h"

std::vector<platform::data::SortKey> LibrarySortKeys(std::string_view fieldNames) {
    std::vector<platform::data::SortKey> keys;
    while (!fieldNames.empty()) {
        const auto end = fieldNames.find(';');
        auto name = fieldNames.substr(0, end);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        if (!name.empty())
            keys.push_back({std::string(name)});
        fieldNames = end == std::string_view::npos ? std::string_view{} : fieldNames.substr(end + 1);
    }
    return keys;
}
