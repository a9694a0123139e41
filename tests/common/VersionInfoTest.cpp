/*
 * Tests TVersionInfo, which returns version strings by index either for the running test program
 * or for a table given to its constructor, and VersionKeyName, which maps an index to its key
 * name. The running program's table gives the executable's file name at indices 4 and 7, read
 * through /proc/self/exe. Out-of-range indices such as -1 and 11 give empty strings.
 */
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(VersionInfo, TheRunningProgramsTable) {
    const TVersionInfo info;
    const std::string executable =
        std::filesystem::read_symlink("/proc/self/exe").filename().string();
    struct Case {
        int index;
        std::string value;
    };
    const Case cases[] = {
        {0, "English (United States)"},
        {1, "Halvik Project"},
        {3, "1.1.0.9"},
        {4, executable},
        {6, ""},
        {7, executable},
        {8, "Halvik"},
        {9, "1.1.0.9"},
        {10, ""},
        {11, ""},
        {-1, ""},
    };
    // Each failure is tagged with its index, so it points at the entry that differs.
    for (const Case& c : cases)
        EXPECT_EQ(info.GetInfo(c.index), c.value) << c.index;
    EXPECT_EQ(info.Translation(), "040904E4");
    EXPECT_NE(info.GetInfo(TVersionInfo::LegalCopyright), "");
}

TEST(VersionInfo, KeyNamesByIndex) {
    EXPECT_STREQ(VersionKeyName(1), "CompanyName");
    EXPECT_STREQ(VersionKeyName(9), "ProductVersion");
    EXPECT_STREQ(VersionKeyName(10), "Comments");
    // Index 0 has no key name, though GetInfo(0) does return the language name.
    EXPECT_STREQ(VersionKeyName(0), "");
    EXPECT_STREQ(VersionKeyName(11), "");
}

TEST(VersionInfo, AMissingKeyIsEmpty) {
    const TVersionInfo info({{"ProductVersion", "2.0"}}, "040904E4", "English (United States)");
    EXPECT_EQ(info.GetInfo(TVersionInfo::ProductVersion), "2.0");
    EXPECT_EQ(info.GetInfo(TVersionInfo::CompanyName), "");
    EXPECT_EQ(info.GetInfo(TVersionInfo::LanguageName), "English (United States)");
}

TEST(VersionInfo, ValuesAreCutToTheirFirst254Characters) {
    const std::string long300(300, 'x');
    std::string accented;
    for (int i = 0; i < 260; ++i)
        accented += "\xC3\xA9"; // é: two bytes, one character
    const TVersionInfo info({{"Comments", long300}, {"CompanyName", accented},
                             {"FileVersion", std::string(254, 'y')}},
                            "040904E4", "");
    EXPECT_EQ(info.GetInfo(TVersionInfo::Comments), std::string(254, 'x'));
    // Values are cut by characters, not bytes: 260 two-byte characters become 254, which is 508
    // bytes.
    EXPECT_EQ(info.GetInfo(TVersionInfo::CompanyName), accented.substr(0, 2 * 254));
    EXPECT_EQ(info.GetInfo(TVersionInfo::FileVersion), std::string(254, 'y'));
}
