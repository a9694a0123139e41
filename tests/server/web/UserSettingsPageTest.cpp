// The settings page: what a save writes, what it skips and what it leaves alone.
#include "WebSessionFixture.h"
#include "support/CaseName.h"

#include "data/IniFile.h"

using namespace sessiontest;

namespace {

constexpr const char* kSave = "RegionMain.RegionSave.IWButton1";
constexpr const char* kThumbWidth = "RegionMain.RegionClient.RegImageSettings.eThumbWidth";
constexpr const char* kThumbHeight = "RegionMain.RegionClient.RegImageSettings.eThumbHeight";
constexpr const char* kQuality = "RegionMain.RegionClient.RegDeskTop.eDeskJpegQuality";
constexpr const char* kDeskHeight = "RegionMain.RegionClient.RegDeskTop.eDeskHeight";
constexpr const char* kDeskWidth = "RegionMain.RegionClient.RegDeskTop.eDeskWidth";
// Clicking node "1" of this tree shows the desktop panel.
constexpr const char* kTree = "RegionMain.RegionLeft.IWTreeView1";

// Only the keys listed in stored are checked after the save.
struct SaveCase {
    const char* what;
    std::map<std::string, std::string> typed;  // field path -> text
    std::map<std::string, std::string> stored;  // uConfig.ini key -> value after the save
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.what;
}

class SettingsSave : public WebSessionTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSave, StoresDigitsOnlyAndLeavesTheProfilesAlone) {
    Start({{.name = "dave", .password = "pw", .audioProfile = "64StereoAudio"}});
    auto browser = SignedIn("dave", "pw");
    // Meanwhile the user manager changes dave's streaming profile.
    const std::string users = ReadFile("Users.xml");
    const auto at = users.find("64StereoAudio");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of "64StereoAudio", so the rest of the file after it is kept whole.
    folder.Write("Users.xml", users.substr(0, at) + "32StereoAudio" + users.substr(at + 13));
    const std::string changedUsers = ReadFile("Users.xml");

    // The desktop panel is shown first so that its edits post too.
    ASSERT_EQ(browser->Click(kTree, "1"), 200);
    std::map<std::string, std::string> fields = GetParam().typed;
    ASSERT_EQ(browser->Click(kSave, "", fields), 200);
    ASSERT_FALSE(browser->Shows("alert(")) << browser->Page();

    const platform::data::IniFile ini(folder / "Users/dave/uConfig.ini");
    for (const auto& [key, value] : GetParam().stored)
        EXPECT_EQ(ini.ReadString("Trelk", key, "<none>"), value) << key;
    // The refresh rate is never typed in any row, yet the save writes 5 for it.
    EXPECT_EQ(ini.ReadString("Trelk", "DeskTopRefreshRate", "<none>"), "5");
    // Users.xml must match byte for byte the version the user manager wrote.
    EXPECT_EQ(ReadFile("Users.xml"), changedUsers);
}

// Only plain digits are stored. A skipped entry such as "12a", "-5" or " 12" keeps the value the
// edit held, which here is 70 for quality and 0 for height. An empty width is stored as 0, and 500
// is stored with no range check.
INSTANTIATE_TEST_SUITE_P(Table, SettingsSave, ::testing::Values(
    SaveCase{"values written", {{kQuality, "85"}, {kDeskHeight, "600"}, {kDeskWidth, "800"}},
             {{"DeskTopJpegQuality", "85"}, {"DesktopHeight", "600"}, {"DeskTopWidth", "800"},
              {"ThumbImgWidth", "80"}, {"ThumbImgHeight", "80"}}},
    SaveCase{"12a skipped, the others saved", {{kQuality, "12a"}, {kDeskHeight, "480"}, {kDeskWidth, ""}},
             {{"DeskTopJpegQuality", "70"}, {"DesktopHeight", "480"}, {"DeskTopWidth", "0"}}},
    SaveCase{"out of range stored as typed", {{kQuality, "500"}, {kDeskWidth, "0"}},
             {{"DeskTopJpegQuality", "500"}, {"DeskTopWidth", "0"}}},
    SaveCase{"signs and spaces skipped", {{kQuality, "-5"}, {kDeskHeight, " 12"}},
             {{"DeskTopJpegQuality", "70"}, {"DesktopHeight", "0"}}}),
                         testsupport::NamedBy<&SaveCase::what>{});

TEST_F(WebSessionTest, AThumbWidthSavedReachesTheOpenPages) {
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // Both thumbnail sizes are typed without showing the desktop panel first.
    ASSERT_EQ(browser->Click(kSave, "", {{kThumbWidth, "120"}, {kThumbHeight, "90"}}), 200);
    const platform::data::IniFile ini(folder / "Users/dave/uConfig.ini");
    EXPECT_EQ(ini.ReadString("Trelk", "ThumbImgWidth", ""), "120");
    EXPECT_EQ(ini.ReadString("Trelk", "ThumbImgHeight", ""), "90");
    // The saved width is shown in the page's edit after the save.
    EXPECT_TRUE(browser->Shows("value=\"120\""));
}

TEST_F(WebSessionTest, ANumberTooLargeFailsTheSaveWithAnAlertAndSavesNothing) {
    Start({{.name = "dave", .password = "pw"}});
    auto browser = SignedIn("dave", "pw");
    // Ten digits, as many as the edit takes, and past the largest integer.
    ASSERT_EQ(browser->Click(kSave, "", {{kThumbWidth, "9999999999"}, {kThumbHeight, "90"}}), 200);
    EXPECT_TRUE(browser->Shows("alert(")) << browser->Page();
    // Because no uConfig.ini exists at all, the failing save wrote none of the other fields
    // either.
    EXPECT_FALSE(std::filesystem::exists(folder / "Users/dave/uConfig.ini"));
}

} // namespace
