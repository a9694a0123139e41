#include "DiscHelpers.h"
#include "support/CaseName.h"
#include "PlayListClass.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

struct ResolveCase {
    const char* playlist;
    const char* entry;
    const char* expected;
};

class ResolvePathTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePathTest, ResolvesAgainstThePlaylistLocation) {
    const auto& c = GetParam();
    EXPECT_EQ(ResolvePlaylistEntry(c.playlist, c.entry), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ResolvePathTest,
    ::testing::Values(
        ResolveCase{R"(C:\Lists\a.m3u)", "song.mp3", R"(C:\Lists\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", R"(sub\song.mp3)", R"(C:\Lists\sub\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", R"(\Music\song.mp3)", R"(C:\Music\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", R"(..\song.mp3)", R"(C:\Lists\..\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", R"(D:\song.mp3)", R"(D:\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", R"(\\srv\share\song.mp3)", R"(\\srv\share\song.mp3)"},
        ResolveCase{R"(C:\Lists\a.m3u)", "http://host/a.mp3", "http://host/a.mp3"},
        ResolveCase{R"(C:\Lists\a.m3u)", "FTP://host/a.mp3", "FTP://host/a.mp3"},
        ResolveCase{R"(C:\Lists\a.m3u)", "mms://host/a", R"(C:\Lists\mms://host/a)"},
        ResolveCase{R"(C:\Lists\a.m3u)", "https://host/a", R"(C:\Lists\https://host/a)"},
        ResolveCase{R"(C:\Lists\a.m3u)", "  song.mp3  ", R"(C:\Lists\song.mp3)"},
        ResolveCase{R"(\\srv\share\lists\a.pls)", R"(\x.mp3)", R"(\\srv\share\x.mp3)"},
        // Linux forms
        ResolveCase{"/home/u/lists/a.m3u", "song.mp3", "/home/u/lists/song.mp3"},
        ResolveCase{"/home/u/lists/a.m3u", "sub/song.mp3", "/home/u/lists/sub/song.mp3"},
        ResolveCase{"/home/u/lists/a.m3u", "/music/song.mp3", "/music/song.mp3"},
        ResolveCase{"/home/u/lists/a.m3u", "../song.mp3", "/home/u/lists/../song.mp3"},
        ResolveCase{"/home/u/lists/a.m3u", R"(D:\Track01.cda)", R"(D:\Track01.cda)"}),
                         testsupport::NumberedBy<&ResolveCase::entry>{});

struct LoaderCase {
    const char* name;
    const char* fileName;
    const char* content;
    std::vector<std::string> entries;  // relative to the folder; "" = the folder itself
};

class PlaylistLoaderTest : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(PlaylistLoaderTest, LoadsTheEntriesInFileOrder) {
    const auto& c = GetParam();
    testsupport::TempFolder folder;
    const auto file = folder.Write(c.fileName, c.content).string();
    std::vector<std::string> list{"left over"};
    LoadPlaylistFile(file, list);
    std::vector<std::string> expected;
    for (const auto& entry : c.entries)
        expected.push_back(entry.front() == '/' || entry.find("://") != std::string::npos
                               ? entry
                               : (folder.path() / "").string() + entry);
    EXPECT_EQ(list, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlaylistLoaderTest,
    ::testing::Values(
        LoaderCase{"PlsSkipsMissingKeys", "a.pls",
                   "[playlist]\r\nFile1=one.mp3\r\nFile3=three.mp3\r\nFile4=four.mp3\r\n"
                   "NumberOfEntries=3\r\nVersion=2\r\n",
                   {"one.mp3", "three.mp3"}},
        LoaderCase{"PlsHugeCountReadsOnlyTheKeysThere", "a.pls",
                   "[playlist]\r\nNumberOfEntries=2147483647\r\nFile2=two.mp3\r\nfile1=one.mp3\r\n"
                   "File-3=minus.mp3\r\nFile02=padded.mp3\r\nFile2147483647=last.mp3\r\n",
                   {"one.mp3", "two.mp3", "last.mp3"}},
        LoaderCase{"PlsFileZeroIsNoEntry", "a.pls", "[playlist]\r\nFile0=zero.mp3\r\nNumberOfEntries=1\r\n", {}},
        LoaderCase{"PlsWithoutCount", "a.pls", "[playlist]\r\nFile1=one.mp3\r\n", {}},
        LoaderCase{"PlsFirstOfTwoEqualKeysWins", "a.pls",
                   "[playlist]\r\nFile1=first.mp3\r\nFile1=second.mp3\r\nNumberOfEntries=1\r\n",
                   {"first.mp3"}},
        LoaderCase{"PlsAnyCaseExtension", "a.Pls", "[playlist]\r\nNumberOfEntries=1\r\nFile1=/m/x.mp3\r\n",
                   {"/m/x.mp3"}},
        LoaderCase{"PlsKeepsUrls", "a.PLS",
                   "[playlist]\r\nFile1=http://radio/x\r\nNumberOfEntries=1\r\n", {"http://radio/x"}},
        LoaderCase{"M3uSkipsCommentsAndBlanks", "a.m3u",
                   "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n\r\n   \r\nsong.mp3\r\n", {"song.mp3"}},
        LoaderCase{"M3uLfLineEnds", "a.M3U", "one.mp3\ntwo.mp3\n", {"one.mp3", "two.mp3"}},
        LoaderCase{"OtherExtensionLoadsNothing", "a.txt", "song.mp3\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaylistLoader, MissingFileGivesFalseAndKeepsEntries) {
    testsupport::TempFolder folder;
    TPlaylist reader;
    ASSERT_TRUE(reader.LoadM3u(folder.Write("a.m3u", "one.mp3\r\n").string(), true));
    EXPECT_FALSE(reader.LoadM3u((folder / "missing.m3u").string(), false));
    EXPECT_FALSE(reader.LoadPls((folder / "missing.pls").string(), false));
    EXPECT_EQ(reader.GetEntryCount(), 1u);
}

TEST(PlaylistLoader, ClearFlagReplacesOtherwiseAppendsResolvedAgainstTheSecondFile) {
    testsupport::TempFolder folder;
    const auto first = folder.Write("a/a.m3u", "one.mp3\r\n").string();
    const auto second = folder.Write("b/b.m3u", "two.mp3\r\n").string();
    TPlaylist reader;
    reader.LoadM3u(first, true);
    reader.LoadM3u(second, false);
    ASSERT_EQ(reader.GetEntryCount(), 2u);
    EXPECT_EQ(reader.GetFile(0), (folder / "a/one.mp3").string());
    EXPECT_EQ(reader.GetFile(1), (folder / "b/two.mp3").string());
    reader.LoadM3u(second, true);
    ASSERT_EQ(reader.GetEntryCount(), 1u);
    EXPECT_EQ(reader.GetFile(0), (folder / "b/two.mp3").string());
}

TEST(PlaylistLoader, EmptyOrBlankNameGivesEmptyList) {
    std::vector<std::string> list{"x"};
    LoadPlaylistFile("   ", list);
    EXPECT_TRUE(list.empty());
}

} // namespace
