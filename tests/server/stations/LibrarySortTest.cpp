// The sort orders the pages keep for library selections, as the stream reads them back.
#include "LibrarySort.h"

#include <gtest/gtest.h>

namespace {

struct Keys {
    const char* text;
    std::vector<std::pair<std::string, bool>> keys; // field, descending
};

TEST(LibrarySortKeys, ReadNamesAndTheirDirection) {
    const Keys cases[] = {
        {"", {}},
        {"Artist", {{"Artist", false}}},
        {"FileName DESC", {{"FileName", true}}},
        {" Artist ; Song DESC ;", {{"Artist", false}, {"Song", true}}},
        {"DESC", {{"DESC", false}}},          // a field of that name, not a direction
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, bool>> read;
        for (const auto& key : LibrarySortKeys(c.text))
            read.emplace_back(key.field, key.descending);
        EXPECT_EQ(read, c.keys) << "[" << c.text << "]";
    }
    const auto descending = LibrarySortKeys(DescendingSortName("Row_ID"));
    ASSERT_EQ(descending.size(), 1u);
    EXPECT_EQ(descending[0].field, "Row_ID");
    EXPECT_TRUE(descending[0].descending);
}

} // namespace
