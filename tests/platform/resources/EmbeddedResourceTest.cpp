/*
 * Checks that program resources are found by type and name whatever their case, and that a wrong
 * type or an unknown name gives an empty optional.
 */
#include "resources/EmbeddedResource.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace platform::resources;

TEST(EmbeddedResource, FoundByTypeAndNameWithoutRegardToCase) {
    const auto main = FindProgramResource("file", "mainini");
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->size(), 192u);
    EXPECT_TRUE(FindProgramResource("FILE", "MainIni").has_value());
    EXPECT_TRUE(FindProgramResource("buttons", "BBUTTON").has_value());
}

TEST(EmbeddedResource, WrongTypeOrNameIsNotFound) {
    // Both the type and the name exist here, but not together, so the lookup must match them as a
    // pair.
    EXPECT_FALSE(FindProgramResource("Buttons", "mainini").has_value());
    EXPECT_FALSE(FindProgramResource("File", "nothing").has_value());
}
