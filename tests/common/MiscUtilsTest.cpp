/*
 * Tests for loading, saving and choosing the skin setting that main.ini keeps under its MAIN
 * section. Each test gets a fresh program folder and a RecordingSkin, whose TSkinData is built
 * with a callback that adds each style sheet it applies to a vector. The tests can therefore check
 * both the SkinFile the skin reports and how many sheets reached the callback. LoadSkinSetting and
 * SaveSkinSetting work through program.Paths(). SelectSkinFile turns a caption into a file path
 * before a save writes that path back.
 */
#include "DesktopFixture.h"
#include "MiscUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A skin component that records the style sheets it applies instead of styling an application.
struct RecordingSkin {
    std::vector<std::string> applied;
    // The callback captures this, so every sheet this skin applies lands in this object's own
    // applied vector; applied is declared first and so exists before skin is built.
    TSkinData skin{[this](const std::string& sheet) { applied.push_back(sheet); }};
};

class MiscUtilsTest : public ::testing::Test {
protected:
    DesktopProgramFolder program;
    RecordingSkin recorder;
    // The reference binds to a member of recorder, which is declared above it and so is
    // constructed first.
    TSkinData& skin = recorder.skin;
};

} // namespace

TEST_F(MiscUtilsTest, WithoutAMainSectionTheBuiltInSkinStays) {
    program.WriteTemplateMainIni();
    LoadSkinSetting(skin, program.Paths());
    // An empty SkinFile is the built-in skin, and the empty applied vector shows no sheet was
    // applied.
    EXPECT_EQ(skin.SkinFile(), "");
    EXPECT_TRUE(recorder.applied.empty());
}

TEST_F(MiscUtilsTest, LoadAppliesTheStoredSkinFile) {
    const auto file = program.WriteSkin("Slate.skn", "QWidget { color: gray; }");
    // The value is the full path, on CRLF lines like those the template uses.
    program.Folder().Write("main.ini", "[MAIN]\r\nSKINFILE=" + file.string() + "\r\n");
    LoadSkinSetting(skin, program.Paths());
    EXPECT_EQ(skin.SkinFile(), file.string());
    ASSERT_EQ(recorder.applied.size(), 1u);
    EXPECT_EQ(recorder.applied[0], "QWidget { color: gray; }");
}

// A stored name that is empty, missing, or has no folder part (and so is looked up in the
// current folder) keeps the skin in force.
TEST_F(MiscUtilsTest, LoadKeepsTheSkinInForceWhenTheFileIsMissing) {
    const auto current = program.WriteSkin("Slate.skn", "a");
    program.WriteSkin("Harbour.skn", "b");
    // This is the one sheet the test expects to be applied; none of the three loads below may add
    // another.
    skin.SetSkinFile(current.string());
    for (const std::string& stored :
         {std::string(""), (program.Folder() / "skins" / "Gone.skn").string(),
          std::string("Harbour.skn")}) {
        program.Folder().Write("main.ini", "[MAIN]\r\nSKINFILE=" + stored + "\r\n");
        LoadSkinSetting(skin, program.Paths());
        EXPECT_EQ(skin.SkinFile(), current.string()) << stored;
    }
    EXPECT_EQ(recorder.applied.size(), 1u);
}

TEST_F(MiscUtilsTest, SaveWritesTheFullPathAndKeepsOtherLines) {
    program.WriteTemplateMainIni();
    const std::string before = program.MainIni();
    const auto file = program.WriteSkin("Slate.skn", "a");
    SelectSkinFile(skin, "Slate.skn", program.Paths());
    SaveSkinSetting(skin, program.Paths());
    const std::string after = program.MainIni();
    // The new SKINFILE line must follow the template's first=0 line within MAIN.
    EXPECT_NE(after.find("[MAIN]\r\nfirst=0\r\nSKINFILE=" + file.string() + "\r\n"),
              std::string::npos)
        << after;
    // The file may grow only by the new line, which is the 11 characters of "SKINFILE=\r\n" plus
    // the path, so no other line was changed.
    EXPECT_EQ(after.size(), before.size() + std::string("SKINFILE=\r\n").size() + file.string().size());
}

TEST_F(MiscUtilsTest, SaveOfTheBuiltInSkinWritesAnEmptyValue) {
    program.Folder().Write("main.ini", "[MAIN]\r\nSKINFILE=/old/x.skn\r\n");
    SaveSkinSetting(skin, program.Paths());
    // Saving the built-in skin keeps the key but writes nothing after its equals sign.
    EXPECT_EQ(program.MainIni(), "[MAIN]\r\nSKINFILE=\r\n");
}

TEST_F(MiscUtilsTest, SaveIntoAnUnwritableFolderRaisesTheWriteError) {
    // A folder that no process may create files in, whatever its rights.
    const ProgramPaths unwritable = MakeAppPaths("/proc/halvik-no-such-folder");
    try {
        SaveSkinSetting(skin, unwritable);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message names the main.ini path that the paths object holds.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + unwritable.MainIniFile);
    }
}

TEST_F(MiscUtilsTest, SelectSkinFileByCaption) {
    const auto skins = program.Folder() / "skins";
    program.WriteSkin("BlueSky.skn", "blue");
    const auto elsewhere = program.Folder().Write("other/Night.skn", "night");
    struct Case {
        std::string caption;
        std::string expected; // "" : the skin in force stays
    };
    // Each caption becomes a path under the program's skins folder unless it has a folder part;
    // ampersands are dropped first, and a result with no file leaves the skin as it was.
    const std::vector<Case> cases = {
        {"BlueSky.skn", (skins / "BlueSky.skn").string()},
        {"&BlueSky.skn", (skins / "BlueSky.skn").string()}, // accelerator marks removed
        {"Blue&Sky&.skn", (skins / "BlueSky.skn").string()},
        {elsewhere.string(), elsewhere.string()},            // a folder part: taken as it stands
        {"   ", ""},
        {"&", ""},
        {"Missing.skn", ""},
        {"BlueSky", ""},
    };
    for (const Case& c : cases) {
        // Each case uses a fresh recorder, so it starts from the built-in skin and counts only its
        // own sheet.
        RecordingSkin fresh;
        SelectSkinFile(fresh.skin, c.caption, program.Paths());
        EXPECT_EQ(fresh.skin.SkinFile(), c.expected) << c.caption;
        EXPECT_EQ(fresh.applied.size(), c.expected.empty() ? 0u : 1u) << c.caption;
    }
}
