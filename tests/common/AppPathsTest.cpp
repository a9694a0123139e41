#include "AppPaths.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

TEST(AppPaths, EveryValueIsTheFolderFollowedByItsLiteral) {
    const auto paths = MakeAppPaths("/opt/Halvik");
    EXPECT_EQ(paths.AppPath, "/opt/Halvik/");
    const std::pair<const std::string*, const char*> expected[] = {
        {&paths.UsersPath, "Users/"},         {&paths.MainIniFile, "main.ini"},
        {&paths.SkinsPath, "skins/"},         {&paths.TemplatesPath, "Templates/"},
        {&paths.PluginsPath, "Plugins/"},     {&paths.RemotesPath, "Remotes/"},
        {&paths.RemoteTempPath, "Files/RemTemp/"}, {&paths.RemoteImagesPath, "Remotes/images/"},
        {&paths.FilesTempPath, "Files/Temp/"}, {&paths.TempPath, "TEMP/"},
        {&paths.UsersFile, "Users.xml"},      {&paths.AppLogFile, "Applog.xml"},
        {&paths.FilesPath, "Files/"},
    };
    for (const auto& [value, literal] : expected)
        EXPECT_EQ(*value, std::string("/opt/Halvik/") + literal);
    // A folder given with its trailing separator is not doubled.
    EXPECT_EQ(MakeAppPaths("/opt/Halvik/").MainIniFile, "/opt/Halvik/main.ini");
}

TEST(AppPaths, InitCreatesTheWorkingFoldersAndKeepsExistingContent) {
    testsupport::TempFolder folder;
    InitAppPathsFor(folder.path());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Files/Temp"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "TEMP"));
    EXPECT_EQ(AppPaths().AppPath, folder.path().string() + "/");

    folder.Write("TEMP/keep.asf", "data");
    InitAppPathsFor(folder.path());
    EXPECT_EQ(testsupport::ReadAll(folder / "TEMP/keep.asf"), "data");
    ClearAppPaths();
    EXPECT_TRUE(AppPaths().AppPath.empty());
    EXPECT_TRUE(AppPaths().FilesPath.empty());
}

TEST(AppPaths, FoldersThatCannotBeCreatedArePassedOverSilently) {
    testsupport::TempFolder folder;
    // A file where the Files folder should be: Files/Temp cannot be made, and TEMP is not tried.
    folder.Write("Files", "not a folder");
    EXPECT_NO_THROW(InitAppPathsFor(folder.path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "TEMP"));
    ClearAppPaths();
}
