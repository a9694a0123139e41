#include "data/IniFile.h"
#include "support/CaseName.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::data::IniFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::ReadAll;
using testsupport::TempFolder;

class IniFileTest : public ::testing::Test {
protected:
    IniFile FileWith(std::string_view bytes, std::string_view name = "test.ini") {
        return IniFile(folder_.Write(name, bytes));
    }

    TempFolder folder_;
};

// The template as the programs export it, spelled out line by line.
constexpr std::string_view kTemplateBeforeSkin = "[AudioFolders]\r\n"
                                                 "C:\\Sounds=\r\n"
                                                 "C:\\Sounds2=\r\n"
                                                 "\r\n"
                                                 "[MAIN]\r\n"
                                                 "first=0\r\n";
constexpr std::string_view kTemplateAfterSkin = "\r\n"
                                                "\r\n"
                                                "[ImageFileTypes]\r\n"
                                                "JPG=\r\n"
                                                "JPEG=\r\n"
                                                "BMP=\r\n"
                                                "GIF=\r\n"
                                                "PNG=\r\n"
                                                "[AudioFileTypes]\r\n"
                                                "MP3=\r\n"
                                                "WAV=\r\n"
                                                "MID=\r\n"
                                                "[VideoFileTypes]\r\n"
                                                "MPG=\r\n"
                                                "MPEG=\r\n"
                                                "AVI=\r\n"
                                                "WMV=\r\n";

TEST_F(IniFileTest, SkinWriteIntoTemplateInsertsOneLineAtEndOfMainSection) {
    const std::string templateBytes = ReadAll(HALVIK_MAIN_INI_TEMPLATE);
    ASSERT_EQ(templateBytes.size(), 192u);
    ASSERT_EQ(templateBytes, std::string(kTemplateBeforeSkin) + std::string(kTemplateAfterSkin));
    folder_.Write("main.ini", templateBytes);

    IniFile ini(folder_ / "Main.ini");
    ini.WriteString("MAIN", "SKINFILE", "/opt/Halvik/skins/Blue Steel.skn");

    EXPECT_EQ(ReadAll(folder_ / "main.ini"), std::string(kTemplateBeforeSkin) +
                                                 "SKINFILE=/opt/Halvik/skins/Blue Steel.skn\r\n" +
                                                 std::string(kTemplateAfterSkin));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Main.ini"));
    EXPECT_EQ(ini.ReadString("main", "skinfile", ""), "/opt/Halvik/skins/Blue Steel.skn");
    EXPECT_THAT(ini.ReadSection("AudioFileTypes"), ElementsAre("MP3", "WAV", "MID"));
}

TEST_F(IniFileTest, WritesKeepEveryForeignByte) {
    const std::string before = "; written by hand\r\n"
                               "[Other]\n"
                               "  Odd Key  =  spaced value  \n"
                               "junk without equals\r\n"
                               "\r\n"
                               "[main]\r\n"
                               "  SkinFile = old \r\n"
                               "Extra=1\r\n"
                               "; about the next section\r\n"
                               "\r\n"
                               "[Last]\r"
                               "x=1\r";
    IniFile ini = FileWith(before);

    ini.WriteString("MAIN", "skinfile", "new");
    ini.WriteString("Main", "Added", "v");
    ini.WriteString("last", "y", "2");
    ini.WriteString("Brand New", "k", "");

    const std::string after = "; written by hand\r\n"
                              "[Other]\n"
                              "  Odd Key  =  spaced value  \n"
                              "junk without equals\r\n"
                              "\r\n"
                              "[main]\r\n"
                              "SkinFile=new\r\n"
                              "Extra=1\r\n"
                              "Added=v\r\n"
                              "; about the next section\r\n"
                              "\r\n"
                              "[Last]\r"
                              "x=1\r"
                              "y=2\r\n"
                              "[Brand New]\r\n"
                              "k=\r\n";
    EXPECT_EQ(ReadAll(ini.FileName()), after);
    EXPECT_EQ(ini.ReadString("other", "ODD KEY", ""), "spaced value");
    EXPECT_THAT(ini.ReadSections(), ElementsAre("Other", "main", "Last", "Brand New"));
    EXPECT_THAT(ini.ReadSection("Other"), ElementsAre("Odd Key"));
}

struct EditCase {
    const char* name;
    std::string before;
    std::function<void(IniFile&)> edit;
    std::string after;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class IniFileEditTest : public IniFileTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(IniFileEditTest, ChangesOnlyWhatTheEditConcerns) {
    const EditCase& c = GetParam();
    IniFile ini = FileWith(c.before);
    c.edit(ini);
    EXPECT_EQ(ReadAll(ini.FileName()), c.after);
}

const auto write = [](std::string section, std::string key, std::string value) {
    return [=](IniFile& ini) { ini.WriteString(section, key, value); };
};

INSTANTIATE_TEST_SUITE_P(
    Edits, IniFileEditTest,
    ::testing::Values(
        EditCase{"ExistingValue", "[S]\r\na=1\r\nb=2\r\n", write("s", "A", "9"),
                 "[S]\r\na=9\r\nb=2\r\n"},
        EditCase{"SameValueLeavesOddSpacing", "[S]\r\n a = 1 \r\n", write("S", "a", "1"),
                 "[S]\r\n a = 1 \r\n"},
        EditCase{"KeyIntoHeaderOnlySection", "[S]\r\n\r\n[T]\r\n", write("S", "k", "v"),
                 "[S]\r\nk=v\r\n\r\n[T]\r\n"},
        EditCase{"KeyAfterLastLineWithoutLineEnd", "[S]\r\na=1", write("S", "b", "2"),
                 "[S]\r\na=1\r\nb=2\r\n"},
        EditCase{"KeyIntoLfFileGetsCrLf", "[S]\na=1\n\n[T]\n", write("S", "b", "2"),
                 "[S]\na=1\nb=2\r\n\n[T]\n"},
        EditCase{"NamesTrimmed", "[S]\r\n", write(" S ", " k ", "v"), "[S]\r\nk=v\r\n"},
        EditCase{"SectionAfterLastLineWithoutLineEnd", "[A]\r\na=1", write("B", "k", "v"),
                 "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        EditCase{"SectionIntoEmptyFile", "", write("B", "k", "v"), "[B]\r\nk=v\r\n"},
        EditCase{"KeysBeforeFirstSectionBelongToNone", "k=1\r\n", write("S", "k", "2"),
                 "k=1\r\n[S]\r\nk=2\r\n"},
        EditCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\r\na=1\r\n", write("S", "b", "2"),
                 "\xEF\xBB\xBF[S]\r\na=1\r\nb=2\r\n"},
        EditCase{"CommentedKeyIsNoKey", "[S]\r\n;k=old\r\n", write("S", "k", "new"),
                 "[S]\r\nk=new\r\n;k=old\r\n"},
        EditCase{"DuplicateKeyFirstWritten", "[S]\r\nk=first\r\nK=second\r\n",
                 write("S", "k", "new"), "[S]\r\nk=new\r\nK=second\r\n"},
        EditCase{"DuplicateSectionFirstWritten", "[S]\r\na=1\r\n[T]\r\n[s]\r\nb=2\r\n",
                 write("S", "b", "3"), "[S]\r\na=1\r\nb=3\r\n[T]\r\n[s]\r\nb=2\r\n"},
        EditCase{"DeleteKey", "[S]\r\na=1\r\nb=2\r\nc=3\r\n",
                 [](IniFile& ini) { ini.DeleteKey("s", "B"); }, "[S]\r\na=1\r\nc=3\r\n"},
        EditCase{"DeleteLastKeyWithoutLineEnd", "[S]\r\na=1\r\nb=2",
                 [](IniFile& ini) { ini.DeleteKey("S", "b"); }, "[S]\r\na=1\r\n"},
        EditCase{"DeleteMissingKeyChangesNothing", "[S]\ra=1",
                 [](IniFile& ini) { ini.DeleteKey("S", "x"); }, "[S]\ra=1"},
        EditCase{"EraseMiddleSection",
                 "[A]\r\na=1\r\n\r\n[B]\r\n; about B\r\nb=2\r\n\r\n[C]\r\nc=3\r\n",
                 [](IniFile& ini) { ini.EraseSection("b"); }, "[A]\r\na=1\r\n\r\n[C]\r\nc=3\r\n"},
        EditCase{"EraseLastSection", "[A]\r\na=1\r\n[B]\nb=2",
                 [](IniFile& ini) { ini.EraseSection("B"); }, "[A]\r\na=1\r\n"},
        EditCase{"EraseFirstOccurrenceOnly", "[S]\r\na=1\r\n[T]\r\n[s]\r\nb=2\r\n",
                 [](IniFile& ini) { ini.EraseSection("S"); }, "[T]\r\n[s]\r\nb=2\r\n"},
        EditCase{"EraseThenRewriteAppendsSection", "[Audio]\r\nMP3=\r\n[Video]\r\nAVI=\r\n",
                 [](IniFile& ini) {
                     ini.EraseSection("Audio");
                     ini.WriteString("Audio", "OGG", "");
                     ini.WriteString("Audio", "FLAC", "");
                 },
                 "[Video]\r\nAVI=\r\n[Audio]\r\nOGG=\r\nFLAC=\r\n"},
        EditCase{"WriteIntegerAndBool", "",
                 [](IniFile& ini) {
                     ini.WriteInteger("S", "n", -42);
                     ini.WriteBool("S", "yes", true);
                     ini.WriteBool("S", "no", false);
                 },
                 "[S]\r\nn=-42\r\nyes=1\r\nno=0\r\n"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, DuplicatesReadTheFirstOccurrence) {
    IniFile ini = FileWith("[S]\r\nk=first\r\nK=second\r\n[T]\r\n[s]\r\nk=third\r\nonly=here\r\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "first");
    EXPECT_EQ(ini.ReadString("S", "only", "none"), "none");
    EXPECT_THAT(ini.ReadSection("S"), ElementsAre("k", "K"));
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre("k=first", "K=first"));
    EXPECT_THAT(ini.ReadSections(), ElementsAre("S", "T"));
}

// A snapshot is the file as it stood when read: one load for many reads, by the same rules.
TEST_F(IniFileTest, SnapshotReadsTheFileAsItStoodOnce) {
    IniFile ini = FileWith("[S]\r\nk=\"quoted\"\r\nn=0x10\r\nb=bad\r\n");
    const auto snapshot = ini.Snapshot();
    ini.WriteString("S", "k", "changed");
    EXPECT_EQ(snapshot.ReadString("S", "K", ""), "quoted");
    EXPECT_EQ(snapshot.ReadInteger("S", "n", 0), 16);
    EXPECT_TRUE(snapshot.ReadBool("S", "b", true));
    EXPECT_THAT(snapshot.ReadSection("S"), ElementsAre("k", "n", "b"));
    EXPECT_EQ(ini.ReadString("S", "k", ""), "changed");
    EXPECT_FALSE(IniFile(folder_.path() / "missing.ini").Snapshot().SectionExists("S"));
}

TEST_F(IniFileTest, SectionListingsAndExistence) {
    IniFile ini = FileWith("[S]\r\na = 1\r\nb=\"q\"\r\n;c=3\r\nno equals\r\n=nameless\r\nd=\r\n"
                           "[Empty]\r\n");
    EXPECT_THAT(ini.ReadSection("s"), ElementsAre("a", "b", "d"));
    EXPECT_THAT(ini.ReadSectionValues("S"), ElementsAre("a=1", "b=q", "d="));
    EXPECT_THAT(ini.ReadSection("Empty"), IsEmpty());
    EXPECT_TRUE(ini.SectionExists("EMPTY"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ValueExists("S", "D"));
    EXPECT_FALSE(ini.ValueExists("S", "c"));
    EXPECT_FALSE(ini.ValueExists("Missing", "a"));
}

struct ReadCase {
    std::string stored;
    std::string text;
    std::optional<int> number; // nothing: not a number, so the default
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << "k=" << c.stored;
}

class IniFileReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniFileReadTest, ReadHelpersConvertOrFallBack) {
    const ReadCase& c = GetParam();
    IniFile ini = FileWith("[S]\r\nk=" + c.stored + "\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", "default"), c.text);
    EXPECT_EQ(ini.ReadInteger("S", "k", 7), c.number.value_or(7));
    EXPECT_EQ(ini.ReadBool("S", "k", false), c.number ? *c.number != 0 : false);
    EXPECT_EQ(ini.ReadBool("S", "k", true), c.number ? *c.number != 0 : true);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniFileReadTest,
    ::testing::Values(
        ReadCase{"  hello world  ", "hello world", std::nullopt}, ReadCase{"", "", std::nullopt},
        ReadCase{"a=b", "a=b", std::nullopt}, ReadCase{"\"quoted\"", "quoted", std::nullopt},
        ReadCase{"'single'", "single", std::nullopt},
        ReadCase{"\" padded \"", " padded ", std::nullopt},
        ReadCase{"\"unbalanced", "\"unbalanced", std::nullopt},
        ReadCase{"\"mixed'", "\"mixed'", std::nullopt}, ReadCase{"\"", "\"", std::nullopt},
        ReadCase{"\"\"", "", std::nullopt}, ReadCase{"42", "42", 42}, ReadCase{"-5", "-5", -5},
        ReadCase{"+3", "+3", 3}, ReadCase{"0", "0", 0}, ReadCase{"2", "2", 2},
        ReadCase{"\"12\"", "12", 12}, ReadCase{"0x1F", "0x1F", 31}, ReadCase{"0XfF", "0XfF", 255},
        ReadCase{"$10", "$10", 16}, ReadCase{"0xFFFFFFFF", "0xFFFFFFFF", -1},
        ReadCase{"2147483647", "2147483647", 2147483647},
        ReadCase{"-2147483648", "-2147483648", -2147483647 - 1},
        ReadCase{"2147483648", "2147483648", std::nullopt},
        ReadCase{"0x100000000", "0x100000000", std::nullopt},
        ReadCase{"12abc", "12abc", std::nullopt}, ReadCase{"1 2", "1 2", std::nullopt},
        ReadCase{"0x", "0x", std::nullopt}, ReadCase{"--1", "--1", std::nullopt},
        ReadCase{"1.5", "1.5", std::nullopt}, ReadCase{"yes", "yes", std::nullopt},
        ReadCase{"true", "true", std::nullopt}),
                         testsupport::NumberedBy<&ReadCase::stored>{});

TEST_F(IniFileTest, MissingKeyReadsDefaults) {
    IniFile ini = FileWith("[S]\r\nother=1\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadInteger("S", "k", 30), 30);
    EXPECT_TRUE(ini.ReadBool("S", "k", true));
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    const auto path = folder_ / "Main.ini";
    IniFile missing(path);
    EXPECT_EQ(missing.ReadString("MAIN", "SKINFILE", "x"), "x");
    EXPECT_EQ(missing.ReadInteger("S", "n", 5), 5);
    EXPECT_THAT(missing.ReadSections(), IsEmpty());
    EXPECT_THAT(missing.ReadSection("S"), IsEmpty());
    EXPECT_FALSE(missing.SectionExists("S"));

    missing.DeleteKey("S", "k");
    missing.EraseSection("S");
    EXPECT_FALSE(std::filesystem::exists(path));

    missing.WriteString("MAIN", "SKINFILE", "");
    EXPECT_EQ(ReadAll(path), "[MAIN]\r\nSKINFILE=\r\n");
}

TEST_F(IniFileTest, FolderInPlaceOfFileReadsDefaults) {
    std::filesystem::create_directory(folder_ / "main.ini");
    IniFile ini(folder_ / "main.ini");
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
}

TEST_F(IniFileTest, FailedWriteRaisesWithFileName) {
    const auto notAFolder = folder_.Write("plain", "x");
    std::filesystem::create_directory(folder_ / "folder.ini");
    for (const auto& path : {notAFolder / "main.ini", folder_ / "folder.ini"}) {
        IniFile ini(path);
        try {
            ini.WriteString("MAIN", "SKINFILE", "a");
            ADD_FAILURE() << "no error for " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Unable to write to " + path.string());
        }
    }
}

TEST_F(IniFileTest, NamesOrValuesWithLineBreaksAreRefused) {
    const std::string before = "[S]\r\nk=1\r\n";
    IniFile ini = FileWith(before);
    EXPECT_THROW(ini.WriteString("S", "k", "1\r\nNumberOfEntries=99"), std::runtime_error);
    EXPECT_THROW(ini.WriteString("S", "a\nb", "1"), std::runtime_error);
    EXPECT_THROW(ini.WriteString("S]\n[T", "k", "1"), std::runtime_error);
    EXPECT_THROW(ini.WriteString("S", "  ", "1"), std::runtime_error);
    EXPECT_EQ(ReadAll(ini.FileName()), before);
}

TEST_F(IniFileTest, SeveralKeysInOneWriteGiveWhatOneWriteEachGives) {
    const std::string before = "; list\r\n[other]\r\nx=1\r\n[playlist]\r\nFile2=old\r\nFile5=left\r\n";
    const std::vector<std::pair<std::string, std::string>> values{
        {"File1", "/a.mp3"}, {"File2", "/b.mp3"}, {"NumberOfEntries", "2"}, {"Version", "2"}};
    IniFile batch = FileWith(before, "batch.pls");
    IniFile single = FileWith(before, "single.pls");
    batch.WriteStrings("playlist", values);
    for (const auto& [key, value] : values)
        single.WriteString("playlist", key, value);
    EXPECT_EQ(ReadAll(batch.FileName()), ReadAll(single.FileName()));
    EXPECT_EQ(batch.ReadString("playlist", "File5", ""), "left");

    // One bad pair refuses the whole write.
    EXPECT_THROW(batch.WriteStrings("playlist", {{"File1", "x"}, {"File2", "y\r\nz"}}),
                 std::runtime_error);
    EXPECT_EQ(batch.ReadString("playlist", "File1", ""), "/a.mp3");
}

TEST_F(IniFileTest, Windows1252FileReadsAsUtf8AndIsSavedAsUtf8) {
    IniFile ini = FileWith("[Caf\xE9]\r\nName=M\xFCller \x80\r\n");
    EXPECT_THAT(ini.ReadSections(), ElementsAre("Café"));
    EXPECT_EQ(ini.ReadString("CAFÉ", "name", ""), "Müller €");

    ini.WriteString("Café", "City", "Zürich");
    EXPECT_EQ(ReadAll(ini.FileName()), "[Café]\r\nName=Müller €\r\nCity=Zürich\r\n");
}

TEST_F(IniFileTest, ByteOrderMarkIsNotPartOfTheFirstSection) {
    IniFile ini = FileWith("\xEF\xBB\xBF[S]\r\nk=v\r\n");
    EXPECT_THAT(ini.ReadSections(), ElementsAre("S"));
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
}

TEST_F(IniFileTest, TwoObjectsOnOneFileKeepEachOthersKeys) {
    IniFile first = FileWith("[S]\r\n", "shared.ini");
    IniFile second(folder_ / "SHARED.INI");
    first.WriteString("S", "a", "1");
    second.WriteString("S", "b", "2");
    first.WriteString("T", "c", "3");
    second.DeleteKey("S", "a");
    first.WriteString("S", "d", "4");
    EXPECT_EQ(ReadAll(folder_ / "shared.ini"), "[S]\r\nb=2\r\nd=4\r\n[T]\r\nc=3\r\n");
}

TEST_F(IniFileTest, ConcurrentWritersLoseNoKey) {
    constexpr int kWrites = 200;
    const auto path = folder_ / "main.ini";
    const auto writeKeys = [&](std::string prefix) {
        IniFile ini(path);
        for (int i = 0; i < kWrites; ++i)
            ini.WriteInteger("MAIN", prefix + std::to_string(i), i);
    };
    std::thread a(writeKeys, "a");
    std::thread b(writeKeys, "b");
    a.join();
    b.join();

    IniFile ini(path);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(ini.ReadInteger("MAIN", "a" + std::to_string(i), -1), i);
        EXPECT_EQ(ini.ReadInteger("MAIN", "b" + std::to_string(i), -1), i);
    }
}

} // namespace
