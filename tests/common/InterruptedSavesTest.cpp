// Start-up clean-up: each program removes what interrupted saves of its own files left, of
// every kind it writes, and leaves other programs' leftovers and foreign .tmp files alone.
#include "InterruptedSaves.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = ".0123456789abcdef.tmp";

// The temporary file a save of `file` (a path in the program folder) makes.
std::string Leftover(const std::string& file) {
    const auto slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    return folder + "." + file.substr(slash == std::string::npos ? 0 : slash + 1) + kToken;
}

struct OwnerCase {
    const char* name;
    DataFileOwner owner;
    std::vector<std::string> saved;  // files whose leftovers the owner removes
    std::vector<std::string> kept;   // files that stay
};

// What every case lays out besides its own files: foreign .tmp files and the leftovers of
// files no program of the folder names.
const std::vector<std::string> kForeign = {"notes.tmp", "Files/report.tmp", ".unknown.dat" + std::string(kToken),
                                           "Files/.help.htm" + std::string(kToken), "Remotes/images/draft.tmp"};

class StartUpCleanUp : public ::testing::TestWithParam<OwnerCase> {
protected:
    testsupport::TempFolder folder;
};

TEST_P(StartUpCleanUp, RemovesTheOwnersLeftoversOfEveryKindAndKeepsForeignFiles) {
    const OwnerCase& c = GetParam();
    // The user manager finds the playlist files where the users' lists name them.
    folder.Write("Users/dave/AudioPlayList.lst", (folder.path() / "lists/party.m3u").string() + "\r\n");
    std::vector<std::string> kept = kForeign;
    for (const auto& file : c.kept)
        kept.push_back(Leftover(file));
    for (const auto& name : kept)
        folder.Write(name, "stays");
    for (const auto& file : c.saved)
        folder.Write(Leftover(file), "torn");

    RemoveInterruptedSaves(MakeAppPaths(folder.path()), c.owner);

    for (const auto& file : c.saved)
        EXPECT_FALSE(fs::exists(folder.path() / Leftover(file))) << Leftover(file);
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
}

const std::vector<std::string> kCategoryLists = {"AudioArtist.c1t", "AudioAlbum.c1t", "AudioGenre.c1t",
                                                 "AudioYear.c1t", "VidCat.c1t", "ImgCat.c1t"};

std::vector<std::string> With(std::vector<std::string> files, const std::vector<std::string>& more) {
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(
    Owners, StartUpCleanUp,
    ::testing::Values(
        OwnerCase{"Server", DataFileOwner::Server,
                  With(kCategoryLists,
                       {"Audio.xml", "Applog.xml", "Files/$IMGLX0011223344556677_80x80.bmp",
                        "Files/$IMGL0011223344556677.jpg", "Files/$aud1001.htm", "Files/$CAM100150003.htm",
                        "Files/$Dskdave2026121462617.jpg", "Files/RemTemp/0chb_1.gif", "Users/dave/uConfig.ini",
                        "Users/dave/AudioPlayList.lst"}),
                  {"Remotes/TV.rml", "Remotes/images/chb_1.gif", "lists/party.m3u"}},
        OwnerCase{"LibraryManager", DataFileOwner::LibraryManager, With(kCategoryLists, {"Image.xml", "main.ini"}),
                  {"Files/$IMGLX0011223344556677_80x80.bmp", "Users/dave/AudioPlayList.lst", "Users.xml"}},
        OwnerCase{"UserManager", DataFileOwner::UserManager,
                  {"Users.xml", "Users/dave/AudioPlayList.lst", "Users/dave/VideoPlayList.lst", "lists/party.m3u"},
                  {"lists/other.m3u", "AudioArtist.c1t", "Files/$aud1001.htm"}},
        OwnerCase{"RemoteEditor", DataFileOwner::RemoteEditor,
                  {"Remotes/TV.rml", "Remotes/TV.RMC", "Remotes/images/chb_1.gif", "Remotes/images/MediumBlue.gif"},
                  {"Files/RemTemp/0chb_1.gif", "Audio.xml", "Users/dave/uConfig.ini"}}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

} // namespace
