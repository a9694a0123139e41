// The profile names the user manager offers are names the server's stations know.
#include "ProfileIndex.h"
#include "ProfileNames.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ProfileNames, FillTheListsInOrderReplacingWhatTheyHeld) {
    std::vector<std::string> list{"left over"};
    AudioProfileNames(list);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list.front(), "28k Mono Audio");
    EXPECT_EQ(list.back(), "128k Stereo Audio");
    VideoProfileNames(list);
    ASSERT_EQ(list.size(), 14u);
    EXPECT_EQ(list[6], "150k Video PDA");
    EXPECT_EQ(list.back(), "BEST VBR Video");
}

TEST(ProfileNames, EveryOfferedNameMapsToItsOwnSystemProfile) {
    for (const bool video : {false, true}) {
        std::vector<std::string> names;
        video ? VideoProfileNames(names) : AudioProfileNames(names);
        std::set<int> indexes;
        for (const auto& name : names)
            indexes.insert(ProfileIndex(name, video));
        // Distinct indexes: no name fell back to the default profile but the default's own.
        EXPECT_EQ(indexes.size(), names.size()) << (video ? "video" : "audio");
    }
    EXPECT_EQ(ProfileIndex(kNewUserAudioProfile, false), ProfileIndex("128StereoAudio", false));
    EXPECT_EQ(ProfileIndex(kNewUserVideoProfile, true), ProfileIndex("256Video", true));
}

} // namespace
