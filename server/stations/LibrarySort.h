#pragma once
// The sort orders of library selections, written as the pages keep them: column names
// separated by ";", each followed by " DESC" where it sorts descending.

#include "data/DatasetTypes.h"

#include <string>
#include <string_view>
#include <vector>

// The sort keys of `fieldNames`; blanks around names and empty names are dropped.
std::vector<platform::data::SortKey> LibrarySortKeys(std::string_view fieldNames);

// The order of `field` descending, as LibrarySortKeys reads it.
std::string DescendingSortName(std::string_view field);
