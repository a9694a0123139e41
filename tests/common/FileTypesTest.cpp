#include "DesktopFixture.h"
#include "FileTypes.h"

#include "data/IniFile.h"

#include <gtest/gtest.h>

TEST(BuildFileMask, FromTheTemplate) {
    DesktopProgramFolder program;
    program.WriteTemplateMainIni(); // "main.ini"; the mask builder asks for "Main.ini"
    EXPECT_EQ(BuildFileMask(AudioKind, program.Paths()), "*.MP3;*.WAV;*.MID");
    EXPECT_EQ(BuildFileMask(VideoKind, program.Paths()), "*.MPG;*.MPEG;*.AVI;*.WMV");
    EXPECT_EQ(BuildFileMask(ImageKind, program.Paths()), "*.JPG;*.JPEG;*.BMP;*.GIF;*.PNG");
}

TEST(BuildFileMask, EmptyCases) {
    DesktopProgramFolder program;
    EXPECT_EQ(BuildFileMask(AudioKind, program.Paths()), ""); // no main.ini
    program.WriteTemplateMainIni();
    EXPECT_EQ(BuildFileMask(3, program.Paths()), "");
    EXPECT_EQ(BuildFileMask(-1, program.Paths()), "");
    program.Folder().Write("main.ini", "[AudioFileTypes]\r\n[VideoFileTypes]\r\nAVI=\r\n");
    EXPECT_EQ(BuildFileMask(AudioKind, program.Paths()), "");
    EXPECT_EQ(BuildFileMask(ImageKind, program.Paths()), "");
    EXPECT_EQ(BuildFileMask(VideoKind, program.Paths()), "*.AVI");
}

TEST(JoinFileMask, LeavesOutEmptyNames) {
    EXPECT_EQ(JoinFileMask({}), "");
    EXPECT_EQ(JoinFileMask({"", "ogg", "", "flac"}), "*.ogg;*.flac");
}

TEST(FileTypes, KindWordsAndSections) {
    EXPECT_EQ(FileKindWord(0), "Audio");
    EXPECT_EQ(FileKindWord(1), "Video");
    EXPECT_EQ(FileKindWord(2), "Image");
    EXPECT_EQ(FileKindWord(3), "");
    EXPECT_EQ(FileTypesSection(2), "ImageFileTypes");
    EXPECT_EQ(FileTypesSection(-1), "");
}

TEST(FileTypes, RefusesLinesThatCannotBeKeys) {
    struct Case {
        const char* line;
        bool refused;
    };
    const Case cases[] = {
        {"MP3", false},   {" ogg ", false}, {"a=b", true},  {"=", true},
        {"[MAIN]", true}, {"  [x", true},   {";mp3", true}, {" ;x", true},
        {"mp;3", false},  {"x[y]", false},  {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRefusedFileType(c.line), c.refused) << '"' << c.line << '"';
}

TEST(SaveFileTypeLines, ReplacesTheSectionInTypedOrder) {
    DesktopProgramFolder program;
    program.WriteTemplateMainIni();
    SaveFileTypeLines(AudioKind, {"OGG", "", "   ", "MP3", "\t"}, program.Paths().MainIniFile);
    const std::string ini = program.MainIni();
    EXPECT_NE(ini.find("[AudioFileTypes]\r\nOGG=\r\nMP3=\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("WAV="), std::string::npos) << ini;
    // The other kinds stay as they were.
    EXPECT_EQ(BuildFileMask(VideoKind, program.Paths()), "*.MPG;*.MPEG;*.AVI;*.WMV");
    EXPECT_EQ(BuildFileMask(AudioKind, program.Paths()), "*.OGG;*.MP3");
}

// Blanks around an extension are not a reason to refuse it; the INI file stores the name.
TEST(SaveFileTypeLines, AcceptsBlanksAroundAnExtension) {
    DesktopProgramFolder program;
    program.WriteTemplateMainIni();
    SaveFileTypeLines(AudioKind, {" flac ", "\togg"}, program.Paths().MainIniFile);
    EXPECT_EQ(BuildFileMask(AudioKind, program.Paths()), "*.flac;*.ogg");
}

TEST(SaveFileTypeLines, NoLinesLeaveTheSectionErased) {
    DesktopProgramFolder program;
    program.WriteTemplateMainIni();
    SaveFileTypeLines(ImageKind, {"", " "}, program.Paths().MainIniFile);
    EXPECT_FALSE(platform::data::IniFile(program.Paths().MainIniFile).SectionExists("ImageFileTypes"));
    EXPECT_EQ(BuildFileMask(ImageKind, program.Paths()), "");
}
