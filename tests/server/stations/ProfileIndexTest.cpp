#include "ProfileIndex.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IndexCase {
    std::string name;
    bool video;
    int index;
};

class ProfileIndexCases : public testing::TestWithParam<IndexCase> {};

} // namespace

TEST_P(ProfileIndexCases, Maps) {
    EXPECT_EQ(ProfileIndex(GetParam().name, GetParam().video), GetParam().index) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProfileIndexCases,
    testing::Values(
        // short names, both ends of the table and the user profile defaults
        IndexCase{"255VideoPDA", false, 0}, IndexCase{"BESTVBRVideo", false, 26},
        IndexCase{"128StereoAudio", true, 21}, IndexCase{"256Video", false, 8},
        IndexCase{"100768VideoMBR", false, 3}, IndexCase{"288VideoOnly", true, 22},
        // display names, including those that name another rate than their short name
        IndexCase{"350k PAL Video", true, 13}, IndexCase{"350k Video", false, 9},
        IndexCase{"450k Video", true, 10}, IndexCase{"64k Stereo Audio", false, 19},
        IndexCase{"56k Video MBR", true, 2}, IndexCase{"250k Video PDA", true, 0},
        IndexCase{"28k Mono Audio", false, 15}, IndexCase{"56k Video Only", true, 23},
        // capitals count; no match gives the defaults
        IndexCase{"100K Video", true, 7}, IndexCase{"350k pal video", true, 7},
        IndexCase{"128k stereo audio", false, 21}, IndexCase{"", false, 21}, IndexCase{"", true, 7},
        IndexCase{" 256Video", true, 7}, IndexCase{"256Video ", false, 21}),
                         testsupport::NumberedBy<&IndexCase::name>{});

TEST(ProfileIndexTest, EveryShortNameFindsItsOwnIndex) {
    const char* shortNames[] = {"255VideoPDA", "150VideoPDA", "28856VideoMBR", "100768VideoMBR",
                                "288100VideoMBR", "288Video", "56Video", "100Video", "256Video",
                                "384Video", "768Video", "700NTSCVideo", "1400NTSCVideo", "384PALVideo",
                                "700PALVideo", "288MonoAudio", "288StereoAudio", "32StereoAudio",
                                "48StereoAudio", "64StereoAudio", "96StereoAudio", "128StereoAudio",
                                "288VideoOnly", "56VideoOnly", "FAIRVBRVideo", "HIGHVBRVideo",
                                "BESTVBRVideo"};
    for (int index = 0; index < 27; ++index) {
        EXPECT_EQ(ProfileIndex(shortNames[index], true), index);
        EXPECT_EQ(ProfileIndex(shortNames[index], false), index);
    }
}
