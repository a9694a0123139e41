// The layout file, colours and picture paths.
#include "RemoteFixture.h"

#include "HtmlColor.h"
#include "RemoteLayout.h"

#include <gtest/gtest.h>

namespace {

// Six hex digits read as RRGGBB give a TColor with red in the low byte, so "123456" gives
// 0x563412. Case is ignored. Any other length, a non-hex digit or a '#' in place of a digit gives
// nullopt.
TEST(RemoteColorTest, HexTextsAndColourValues) {
    const struct {
        const char* text;
        std::optional<TColor> color;
    } cases[] = {
        {"FF0000", 0x0000FF}, {"ff0000", 0x0000FF}, {"00FF00", 0x00FF00}, {"0000ff", 0xFF0000},
        {"123456", 0x563412}, {"aBcDeF", 0xEFCDAB}, {"000000", 0},        {"", std::nullopt},
        {"FF00", std::nullopt}, {"FF00000", std::nullopt}, {"GG0000", std::nullopt}, {"#FF000", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexToColor(c.text), c.color) << c.text;
    const struct {
        TColor color;
        const char* text;
    } back[] = {{0x0000FF, "FF0000"}, {0xFF0000, "0000FF"}, {0x563412, "123456"}, {0, "000000"},
                {0xFFFFFF, "FFFFFF"}, {0x00ABCDEF, "EFCDAB"}};
    // ColorToHex swaps the bytes back and writes upper-case digits, so 0x563412 gives "123456".
    for (const auto& c : back)
        EXPECT_EQ(ColorToHex(c.color), c.text) << c.text;
    // The trailing "88" is ignored, so only the first six digits count. Too few digits throws
    // std::invalid_argument instead of giving nullopt.
    EXPECT_EQ(HtmlColorToColor("0000FF88"), 0xFF0000);
    EXPECT_THROW(HtmlColorToColor("0000F"), std::invalid_argument);
}

// A .rmc without [MAIN] still yields a record. Its code file is the layout's stem with a
// lower-case .rml, Old.RMC giving Old.rml, and its type falls back to "TV Tuner Card".
TEST(RemoteLayoutFileTest, ALayoutWithoutMainOpensAsATunerCardLayout) {
    RemoteProgramFolder program;
    const auto file = program.Write("Remotes/Old.RMC", "[OTHER]\r\nKey=1\r\n");
    const RemoteRecord record = ReadRemoteRecord(file);
    EXPECT_EQ(record.Codefile, (program / "Remotes/Old.rml").string());
    EXPECT_EQ(record.Plugin, "");
    EXPECT_EQ(record.Imagefile, "");
    EXPECT_EQ(record.TVTunerType, "TV Tuner Card");
}

// Section names, key names and the type value are all matched ignoring case. A plug-in layout with
// no Codefile key reads it as empty.
TEST(RemoteLayoutFileTest, TheTvPageReadsTheTypeIgnoringCase) {
    RemoteProgramFolder program;
    const auto plugin = program.Write("Remotes/a.rmc", "[MAIN]\r\nTVTunerType=plugin\r\nPlugin=ir.so\r\n");
    const auto tuner = program.Write("Remotes/b.rmc", "[main]\r\ntvtunertype=tv tuner card\r\n");
    RemoteRecord record;
    ASSERT_TRUE(ReadRemoteLayout(record, plugin));
    EXPECT_FALSE(record.IsTunerCard);
    EXPECT_EQ(record.Plugin, "ir.so");
    EXPECT_EQ(record.Codefile, "");
    ASSERT_TRUE(ReadRemoteLayout(record, tuner));
    EXPECT_TRUE(record.IsTunerCard);
    record.Plugin = "kept";
    // Reading a missing file returns false and leaves the record as it was, so "kept" survives.
    EXPECT_FALSE(ReadRemoteLayout(record, program / "Remotes/missing.rmc"));
    EXPECT_EQ(record.Plugin, "kept");
}

// Only the four MAIN keys are written. The Plugin line is updated where it stood, the other three
// keys are added after it with empty values written as "Key=", and the comment, Owner and [EXTRA]
// keep their places.
TEST(RemoteLayoutFileTest, SavingWritesAllFourKeysAndKeepsTheRest) {
    RemoteProgramFolder program;
    const auto file = program.Write("Remotes/x.rmc", "; made by hand\r\n[MAIN]\r\nOwner=me\r\nPlugin=old\r\n[EXTRA]\r\nA=1\r\n");
    RemoteRecord record;
    record.Codefile = "/p/Remotes/x.rml";
    WriteRemoteRecord(file, record);
    EXPECT_EQ(program.Read("Remotes/x.rmc"),
              "; made by hand\r\n[MAIN]\r\nOwner=me\r\nPlugin=\r\nCodefile=/p/Remotes/x.rml\r\nImagefile=\r\n"
              "TVTunerType=\r\n[EXTRA]\r\nA=1\r\n");
}

// A path inside the program folder is stored as "..\\" plus the rest, with backslashes.
// "/opt/halvik2/" shares the prefix text but not the folder, so it stays absolute. Resolving
// accepts either separator and leaves absolute and empty paths unchanged.
TEST(RemoteLayoutFileTest, PicturePathsBelowTheProgramFolderAreStoredRelative) {
    const std::string app = "/opt/halvik/";
    EXPECT_EQ(StoredLayoutPath(app, "/opt/halvik/Remotes/images/bg.gif"), "..\\Remotes\\images\\bg.gif");
    EXPECT_EQ(StoredLayoutPath(app, "/home/me/bg.gif"), "/home/me/bg.gif");
    EXPECT_EQ(StoredLayoutPath(app, "/opt/halvik2/bg.gif"), "/opt/halvik2/bg.gif");
    EXPECT_EQ(ResolveLayoutPath(app, "..\\Remotes\\images\\bg.gif"), "/opt/halvik/Remotes/images/bg.gif");
    EXPECT_EQ(ResolveLayoutPath(app, "../Remotes/images/bg.gif"), "/opt/halvik/Remotes/images/bg.gif");
    EXPECT_EQ(ResolveLayoutPath(app, "/home/me/bg.gif"), "/home/me/bg.gif");
    EXPECT_EQ(ResolveLayoutPath(app, ""), "");
}

} // namespace
