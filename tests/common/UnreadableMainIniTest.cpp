// A main.ini that is no text is set aside under a free name beside the one the program makes;
// one in an old 8-bit encoding, or with blank lines and tabs, is text and stays.
#include "UnreadableMainIni.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(UnreadableMainIni, TextInAnyEncodingIsLeftAlone) {
    // The three inputs are plain settings, settings with a byte above 127 plus a tab, a form feed
    // and a final control byte, and an empty file. All of them count as text, so nothing is moved
    // and the bytes stay as they were.
    for (const std::string bytes : {std::string("[MAIN]\r\nSKINFILE=\r\n"),
                                    std::string("[AudioFolders]\r\nC:\\M\xFAsica=\r\n\t\f\r\n\x1A"),
                                    std::string()}) {
        testsupport::TempFolder folder;
        folder.Write("main.ini", bytes);
        EXPECT_TRUE(LooksLikeText(bytes));
        EXPECT_EQ(SetAsideUnreadableMainIni(folder / "main.ini", "Shelvor"), std::nullopt);
        EXPECT_EQ(testsupport::ReadAll(folder / "main.ini"), bytes);
    }
}

TEST(UnreadableMainIni, BytesNoTextHoldsAreKeptUnderTheNextFreeName) {
    testsupport::TempFolder folder;
    // Giving the length keeps the NUL bytes, which a string built from a plain C string would cut
    // at.
    const std::string noise("[MAIN]\r\n\x00\x01\x02garbage", 17);
    folder.Write("main.ini.corrupt", "an earlier one");
    folder.Write("main.ini", noise);
    // The name main.ini.corrupt is already taken, so the file is kept as main.ini.corrupt.2, and
    // the returned message names the program given, "Ostrel".
    const auto line = SetAsideUnreadableMainIni(folder / "main.ini", "Ostrel");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, "Ostrel: " + (folder / "main.ini").string() +
                         " held bytes that are no text and could not be read as settings; it is "
                         "kept as " + (folder / "main.ini.corrupt.2").string() +
                         " beside a new main.ini with the settings of a first start. To have the "
                         "old settings back, end the programs, mend main.ini.corrupt.2 and "
                         "rename it main.ini.");
    // The old file is moved away, not copied: no main.ini is left, and making a new one is left to
    // the program.
    EXPECT_FALSE(std::filesystem::exists(folder / "main.ini"));
    EXPECT_EQ(testsupport::ReadAll(folder / "main.ini.corrupt.2"), noise);
    EXPECT_EQ(testsupport::ReadAll(folder / "main.ini.corrupt"), "an earlier one");
}

TEST(UnreadableMainIni, AMissingFileIsNothingToDo) {
    testsupport::TempFolder folder;
    // When there is no file, nothing is moved and no message is returned.
    EXPECT_EQ(SetAsideUnreadableMainIni(folder / "main.ini", "Kestrom"), std::nullopt);
}

} // namespace
