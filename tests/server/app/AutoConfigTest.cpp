// The setup wizard's steps without its window: device ordinals, page order, the account, the
// stations and the searches added to what the files already hold, and the first-run flag.
#include "AutoConfig.h"
#include "FirstRunFlag.h"
#include "MediaProbeFixtures.h"
#include "PasswordHash.h"
#include "TableRows.h"
#include "UserAccounts.h"

#include "data/Dataset.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// Each test copies the five template files into a fresh temporary folder and points the program
// paths there, so the wizard writes only to the copies.
class AutoConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"main.ini", "Device.xml", "Audio.xml", "Video.xml", "Image.xml"})
            fs::copy_file(fs::path(HALVIK_TEMPLATES_DIR) / name, folder.path() / name);
        paths = MakeAppPaths(folder.path());
    }

    // Rows reads the named fields of each record in a file as field-to-text maps; Column reads a
    // single field.
    auto Rows(const std::string& file, const std::vector<std::string>& fields) {
        return wizardtest::Rows(folder.path() / file, fields);
    }
    std::vector<std::string> Column(const std::string& file, const std::string& field) {
        return wizardtest::Column(folder.path() / file, field);
    }

    testsupport::TempFolder folder;
    ProgramPaths paths;
};

// Names sort ignoring case, so "tuner" comes after "Cam A". A repeated name gets ordinals 1, 2, 3
// in turn, and a name seen once gets 1.
TEST(DeviceEntries, SortedIgnoringCaseWithOrdinalsPerName) {
    const auto entries = NumberDevices({"Cam A", "tuner", "Cam A", "Alpha", "Cam A"});
    std::vector<std::pair<std::string, int>> got;
    for (const auto& entry : entries)
        got.emplace_back(entry.Name, entry.Ordinal);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                       {"Alpha", 1}, {"Cam A", 1}, {"Cam A", 2}, {"Cam A", 3}, {"tuner", 1}}));
}

// Page 1 is the device page. Without devices, Next from page 0 and Back from page 2 skip it. Back
// on page 0 and Next on page 2 stay where they are.
TEST(WizardPages, DevicePageOnlyWhileDevicesAreLeft) {
    struct Case { int page; bool devices; int next; int back; };
    for (const Case& c : {Case{0, true, 1, 0}, Case{1, true, 2, 0}, Case{2, true, 2, 1},
                          Case{0, false, 2, 0}, Case{2, false, 2, 0}}) {
        EXPECT_EQ(NextWizardPage(c.page, c.devices), c.next) << c.page << c.devices;
        EXPECT_EQ(PreviousWizardPage(c.page, c.devices), c.back) << c.page << c.devices;
    }
}

// Next on page 0 waits for both name and password. Page 2 never offers Next, and offers Start only
// once both are filled. Back is off only on page 0.
TEST(WizardPages, NextAndStartWaitForNameAndPassword) {
    struct Case { int page; bool filled; bool back, next, start; };
    for (const Case& c : {Case{0, false, false, false, false}, Case{0, true, false, true, false},
                          Case{1, true, true, true, false}, Case{2, true, true, false, true},
                          Case{2, false, true, false, false}}) {
        const auto states = WizardButtonStates(c.page, c.filled);
        EXPECT_EQ(states.Back, c.back) << c.page;
        EXPECT_EQ(states.Next, c.next) << c.page;
        EXPECT_EQ(states.Start, c.start) << c.page;
    }
}

// Two drives and one camera give three stations, drives first, with ports counting up from 50000.
// The drives take the first audio input, "Line In"; the camera's AudioIn stays empty.
TEST_F(AutoConfigTest, StartAddsTheAccountAndOneStationPerDriveAndCamera) {
    AutoConfigChoices choices;
    choices.UserName = "owner";
    choices.Password = "s3cret";
    choices.Cameras = {{"Cam A", 1}};
    choices.Search = {false, false, false};
    AutoConfigSources sources;
    sources.CDDrives = [] { return std::vector<std::string>{"D:", "E:"}; };
    sources.AudioInputs = [] { return std::vector<std::string>{"Line In", "Mic"}; };
    std::vector<std::string> errors;
    // The last callback collects error texts; none are expected.
    RunAutoConfig(choices, paths, sources, CreateSilentScanProgress,
                  [&](const std::string& text) { errors.push_back(text); });
    EXPECT_TRUE(errors.empty());

    const auto stations = Rows("Device.xml", {"StationName", "DeviceName", "Port", "DeviceIndex",
                                              "ServerType", "Drive", "AudioIn", "MaxUsers",
                                              "Active", "ProfileID", "TVStation"});
    ASSERT_EQ(stations.size(), 3u);
    // A drive station is named after its drive with " Drive" added, in both StationName and
    // DeviceName.
    EXPECT_EQ(stations[0].at("StationName"), "D: Drive");
    EXPECT_EQ(stations[0].at("DeviceName"), "D: Drive");
    EXPECT_EQ(stations[0].at("Drive"), "D:");
    EXPECT_EQ(stations[0].at("Port"), "50000");
    EXPECT_EQ(stations[0].at("ServerType"), "CD");
    EXPECT_EQ(stations[0].at("AudioIn"), "Line In");
    EXPECT_EQ(stations[0].at("MaxUsers"), "10");
    EXPECT_EQ(stations[0].at("Active"), "True");
    EXPECT_EQ(stations[1].at("StationName"), "E: Drive");
    EXPECT_EQ(stations[1].at("Port"), "50001");
    EXPECT_EQ(stations[2].at("StationName"), "Cam A");
    EXPECT_EQ(stations[2].at("Port"), "50002");
    // The camera's DeviceIndex is its ordinal from the choices.
    EXPECT_EQ(stations[2].at("DeviceIndex"), "1");
    EXPECT_EQ(stations[2].at("ServerType"), "Camera");
    EXPECT_EQ(stations[2].at("ProfileID"), "256k Video");
    EXPECT_EQ(stations[2].at("AudioIn"), "");
    EXPECT_EQ(stations[2].at("TVStation"), "0");

    const auto users = Rows("Users.xml", {"Username", "UserID", "Port", "AdminAccess",
                                          "DesktopAccess", "AudioProfile", "VideoProfile",
                                          "userpassword"});
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].at("Username"), "owner");
    // In an empty Users.xml, the first account gets UserID 1001 and port 22222.
    EXPECT_EQ(users[0].at("UserID"), "1001");
    EXPECT_EQ(users[0].at("Port"), "22222");
    EXPECT_EQ(users[0].at("AdminAccess"), "True");
    EXPECT_EQ(users[0].at("DesktopAccess"), "True");
    EXPECT_EQ(users[0].at("AudioProfile"), "128k Stereo Audio");
    EXPECT_EQ(users[0].at("VideoProfile"), "256k Video");
    // The stored password is not the plain text; VerifyPassword accepts only the right one.
    EXPECT_NE(users[0].at("userpassword"), "s3cret");
    EXPECT_TRUE(VerifyPassword("s3cret", users[0].at("userpassword")));
    EXPECT_FALSE(VerifyPassword("wrong", users[0].at("userpassword")));
    // Users.xml is left readable and writable by its owner alone.
    EXPECT_EQ(fs::status(folder.path() / "Users.xml").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A folder named after the user is made under Users/.
    EXPECT_TRUE(fs::is_directory(folder.path() / "Users" / "owner"));
}

// The tuner station is written before the cameras and takes "Mic" as its audio input. The two
// "Cam" stations keep ordinals 1 and 2 as DeviceIndex, and the last of the three stations gets
// port 50002.
TEST_F(AutoConfigTest, TunersComeBeforeCamerasAndTwinsKeepTheirOrdinals) {
    CreateCaptureStations(folder.path() / "Device.xml", {{"Tuner", 1}},
                          {{"Cam", 1}, {"Cam", 2}}, {"Mic"});
    const auto stations = Rows("Device.xml", {"StationName", "Port", "DeviceIndex", "ServerType",
                                              "TVStation", "MuteLineIn", "TVInput", "AudioIn"});
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].at("ServerType"), "TV Tuner");
    EXPECT_EQ(stations[0].at("TVStation"), "3");
    EXPECT_EQ(stations[0].at("MuteLineIn"), "True");
    EXPECT_EQ(stations[0].at("TVInput"), "TV Tuner");
    EXPECT_EQ(stations[0].at("AudioIn"), "Mic");
    EXPECT_EQ(stations[1].at("DeviceIndex"), "1");
    EXPECT_EQ(stations[2].at("DeviceIndex"), "2");
    EXPECT_EQ(stations[2].at("Port"), "50002");
}

// An existing account and station stay first, and new rows continue from the highest values:
// UserID 1005 to 1006, user port 22230 to 22231, and station port 50007 to 50008.
TEST_F(AutoConfigTest, ExistingAccountsAndStationsAreKeptAndPortsContinue) {
    {
        UserAccounts accounts;
        accounts.Open(paths.UsersFile);
        NewUserValues values;
        values.Username = "Earlier";
        values.userpassword = "old";
        values.Port = 22230;
        accounts.AddUser(values, 1005);
    }
    platform::data::UpdateFile(folder.path() / "Device.xml", [](platform::data::Dataset& table) {
        table.Append();
        table.FieldByName("StationName").SetString("Radio");
        table.FieldByName("Port").SetInteger(50007);
        table.Post();
    });

    EXPECT_EQ(FirstUserProblem(paths, "new"), std::nullopt);
    // A false result comes with the account being written, as the columns below show.
    EXPECT_FALSE(CreateFirstUser(paths, "new", "pw"));
    CreateDriveStations(folder.path() / "Device.xml", {"D:"}, {});

    EXPECT_EQ(Column("Users.xml", "Username"), (std::vector<std::string>{"Earlier", "new"}));
    EXPECT_EQ(Column("Users.xml", "Port"), (std::vector<std::string>{"22230", "22231"}));
    EXPECT_EQ(Column("Users.xml", "UserID"), (std::vector<std::string>{"1005", "1006"}));
    EXPECT_EQ(Column("Device.xml", "StationName"), (std::vector<std::string>{"Radio", "D: Drive"}));
    EXPECT_EQ(Column("Device.xml", "Port"), (std::vector<std::string>{"50007", "50008"}));
}

// Names are checked ignoring case, so "owner" and "OWNER" clash with "Owner". Empty names, names
// with a slash and ".." are refused too. CreateFirstUser throws std::runtime_error for a refused
// name, and Users.xml is left byte for byte as it was.
TEST_F(AutoConfigTest, NamesTakenOrEmptyAreRefusedAndNothingIsWritten) {
    ASSERT_FALSE(CreateFirstUser(paths, "Owner", "pw"));
    const std::string before = testsupport::ReadAll(paths.UsersFile);
    for (const char* name : {"owner", "", "a/b", ".."})
        EXPECT_TRUE(FirstUserProblem(paths, name)) << name;
    EXPECT_THROW(CreateFirstUser(paths, "OWNER", "pw"), std::runtime_error);
    EXPECT_THROW(CreateFirstUser(paths, "", "pw"), std::runtime_error);
    EXPECT_EQ(testsupport::ReadAll(paths.UsersFile), before);
}

TEST_F(AutoConfigTest, SearchAddsNewFilesOnlyAndAMissingFolderLeavesTheCatalogue) {
    testsupport::TempFolder media;
    const auto wav = testsupport::WavBytes(8000, 1, 8, 1);
    media.Write("one.wav", wav);
    media.Write("sub/two.wav", wav);
    // small.wav is never added in either scan, so it is kept out by the 1 KB minimum.
    media.Write("small.wav", testsupport::WavBytes(8000, 1, 8, 0.05));
    SearchOptionRecord record = DefaultSearchOptions()[0];
    record.Path = media.path().string();
    record.MinSizeKB = 1;
    const auto catalogue = CatalogueFile(paths, 0);

    record.InSubFolders = false;
    EXPECT_FALSE(SearchMediaFiles(record, catalogue, paths, CreateSilentScanProgress));
    // Without subfolders, only one.wav is found.
    EXPECT_EQ(Column("Audio.xml", "FileName"), (std::vector<std::string>{"one.wav"}));

    record.InSubFolders = true;
    // Scanning again with subfolders adds two.wav without adding one.wav a second time.
    SearchMediaFiles(record, catalogue, paths, CreateSilentScanProgress);
    EXPECT_EQ(Column("Audio.xml", "FileName"), (std::vector<std::string>{"one.wav", "two.wav"}));

    const std::string before = testsupport::ReadAll(catalogue);
    record.Path = (media.path() / "missing").string();
    // A folder that does not exist leaves the catalogue byte for byte as it was.
    SearchMediaFiles(record, catalogue, paths, CreateSilentScanProgress);
    EXPECT_EQ(testsupport::ReadAll(catalogue), before);
}

// Nine videos of a type the video search does not look for and one it does, too small for
// its default size: the wizard's closing lines name both counts, with the types and the size.
TEST_F(AutoConfigTest, StartNamesWhatEachSearchAddedAndLeftOut) {
    testsupport::TempFolder media;
    for (int i = 1; i <= 9; ++i)
        media.Write("clip" + std::to_string(i) + ".mp4", std::string(140 * 1024, 'v'));
    // short.avi is a searched type but falls below the 1000 KB default.
    media.Write("short.avi", std::string(10 * 1024, 'v'));
    // The hidden file is counted in neither total: the 9 and the 1 leave it out.
    media.Write(".hidden.mp4", "x");
    AutoConfigChoices choices;
    choices.UserName = "owner";
    choices.Password = "s3cret";
    choices.Search = {false, true, false};
    choices.Options = DefaultSearchOptions();
    choices.Options[1].Path = media.path().string();
    std::vector<std::string> scans;
    // The last callback gets one summary per search that ran; only the video search runs here.
    RunAutoConfig(choices, paths, {}, CreateSilentScanProgress, [](const std::string&) {},
                  [&](const std::string& text) { scans.push_back(text); });
    ASSERT_EQ(scans.size(), 1u);
    const std::string& text = scans[0];
    // rfind with position 0 checks that the text starts with this prefix.
    EXPECT_EQ(text.rfind("Video: The scan added 0 files. It left out 9 files of other types than *.", 0), 0u)
        << text;
    EXPECT_NE(text.find("*.AVI"), std::string::npos) << text;
    EXPECT_EQ(text.find("*.MP4"), std::string::npos) << text;
    EXPECT_NE(text.find(" and 1 file of 1000 KB or less."), std::string::npos) << text;
    EXPECT_TRUE(Column("Video.xml", "FileName").empty());
}

// Each default search starts at the home folder and includes subfolders. Their minimum sizes are
// 100, 1000 and 30 KB for audio, video and image, and each kind equals its position.
TEST(DefaultSearches, HomeFolderWithSubfoldersAndTheKindsSizes) {
    const auto records = DefaultSearchOptions();
    const int sizes[] = {100, 1000, 30};
    const char* labels[] = {" Audio Search ", " Video Search ", " Image Search "};
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(records[kind].Path, QDir::homePath().toStdString());
        EXPECT_TRUE(records[kind].InSubFolders);
        EXPECT_EQ(records[kind].FileKind, kind);
        EXPECT_EQ(records[kind].MinSizeKB, sizes[kind]);
        EXPECT_EQ(records[kind].ProgressLabel, labels[kind]);
    }
}

// A missing file means first run, and the file is written at once with first=0, so the next call
// is false. Writing first=1 makes exactly one more call true.
TEST(FirstRunFlag, MissingMeansFirstAndIsClearedAtOnce) {
    testsupport::TempFolder config;
    const auto file = config.path() / "Halvik" / "registry.ini";
    EXPECT_TRUE(TakeFirstRunFlag(file));
    EXPECT_EQ(testsupport::ReadAll(file), "[Main]\r\nfirst=0\r\n");
    EXPECT_FALSE(TakeFirstRunFlag(file));
    config.Write("Halvik/registry.ini", "[Main]\r\nfirst=1\r\n");
    EXPECT_TRUE(TakeFirstRunFlag(file));
    EXPECT_FALSE(TakeFirstRunFlag(file));
}

// The flag file lives under $XDG_CONFIG_HOME, or under $HOME/.config when that is empty. Both
// variables are process-wide, so they are restored at the end.
TEST(FirstRunFlag, FollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(FirstRunFlagFile(), fs::path("/tmp/cfg/Halvik/registry.ini"));
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(FirstRunFlagFile(), fs::path("/home/someone/.config/Halvik/registry.ini"));
    ::setenv("HOME", home.c_str(), 1);
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
