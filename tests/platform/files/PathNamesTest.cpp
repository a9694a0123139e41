#include "files/PathNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace platform::files;

TEST(PathNames, StoredPathsReadBothSeparators) {
    EXPECT_EQ(ToSlashes("..\\Remotes\\images\\x.gif"), "../Remotes/images/x.gif");
    EXPECT_EQ(ToSlashes("C:/Music\\a.m3u"), "C:/Music/a.m3u");
}

TEST(PathNames, ResolvesExistingNamesWithoutRegardToCase) {
    testsupport::TempFolder folder;
    folder.Write("Audio.xml", "a");
    folder.Write("Users/Bob/AudioPlaylist.lst", "b");
    EXPECT_EQ(ResolveNoCase(folder / "audio.xml"), folder / "Audio.xml");
    EXPECT_EQ(ResolveNoCase(folder / "users/BOB/AudioPlayList.lst"),
              folder / "Users/Bob/AudioPlaylist.lst");
    EXPECT_TRUE(ExistsNoCase(folder / "AUDIO.XML"));
    EXPECT_FALSE(ExistsNoCase(folder / "Video.xml"));
}

TEST(PathNames, ExactMatchWinsThenFirstInNameOrder) {
    testsupport::TempFolder folder;
    folder.Write("main.ini", "lower");
    folder.Write("Main.ini", "capital");
    folder.Write("MAIN.INI", "upper");
    EXPECT_EQ(ResolveNoCase(folder / "Main.ini"), folder / "Main.ini");
    EXPECT_EQ(ResolveNoCase(folder / "mAIN.ini"), folder / "MAIN.INI"); // "MAIN.INI" sorts first
}

TEST(PathNames, MissingPartsKeepTheCallersSpelling) {
    testsupport::TempFolder folder;
    folder.Write("Users/readme.txt", "");
    EXPECT_EQ(ResolveNoCase(folder / "USERS/NewUser/uConfig.ini"),
              folder / "Users/NewUser/uConfig.ini");
}
