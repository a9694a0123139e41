/*
 * Each click flips direction only on the column clicked last and otherwise starts ascending; an
 * index is added once, remembered in FIndexes, then made current.
 */
#include "TitleSort.h"

std::string SortIndexName(const std::string& fieldName, bool descending) {
    // For example "Year", descending gives "YearDescIndex".
    return fieldName + (descending ? "Desc" : "Asc") + "Index";
}

std::string TitleSort::TitleClick(platform::data::Dataset& data, int column,
                                   const std::string& fieldName) {
    FSortDescending = column == FSortColumn ? !FSortDescending : false;
    std::string name = SortIndexName(fieldName, FSortDescending);
    if (!FIndexes.contains(name)) {
        // Text columns compare without regard to case, as the old case-insensitive index did.
        data.AddIndex(name, {{fieldName, FSortDescending}});
        FIndexes.insert(name);
    }
    data.SetIndexName(name);
    FSortColumn = column;
    return name;
}
