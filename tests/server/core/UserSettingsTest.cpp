/*
 * Tests TUserSettings, which reads a user's preferences from the Trelk section of
 * Users/<name>/uConfig.ini and a colour theme from the Color section of Templates/<ColorProfile>.
 * It also tests HtmlColorToColor, which turns six hex digits into a TColor with the bytes
 * reversed, and the Usable… functions that clamp stored picture values. SavePreferences writes the
 * whole Trelk section. SaveColorProfile writes one key. Both need the user's folder to exist. A
 * forked child killed mid-save checks that the file always holds the values of one complete save.
 */
#include "UserSettings.h"

#include "CoreTestSupport.h"
#include "data/IniFile.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class UserSettingsTest : public coretest::ProgramFolderTest {
protected:
    // Theme files start with the [Color] section that the theme reader looks in.
    void WriteTheme(const std::string& name, const std::string& lines) {
        Write("Templates/" + name, "[Color]\r\n" + lines);
    }
};

// The bytes come out reversed: FF8000 becomes 0x0080FF. Only the first six digits count, so
// 00C0C0C0 gives 0xC0C000 and 123456zz gives 0x563412. Fewer than six hex digits, or a leading #
// or space, throws.
TEST(HtmlColorToColorTest, ConversionTable) {
    const struct {
        const char* html;
        TColor color;
    } cases[] = {
        {"FF8000", 0x0080FF}, {"000000", 0},         {"ffffff", 0xFFFFFF},
        {"00C0C0C0", 0xC0C000}, {"0000FF", 0xFF0000}, {"123456zz", 0x563412},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HtmlColorToColor(c.html), c.color) << c.html;
    for (const char* bad : {"", "FFF", "FF80G0", "#FF800", " FF800"})
        EXPECT_THROW(HtmlColorToColor(bad), std::invalid_argument) << bad;
}

// With no ini and no theme, every value is a built-in default; MenuBackgroundcolor has no colour
// (clNone).
TEST_F(UserSettingsTest, WithoutFilesEverythingIsDefault) {
    const TUserSettings settings("bob");
    EXPECT_EQ(settings.FIniFileName, Folder().string() + "/Users/bob/uConfig.ini");
    EXPECT_EQ(settings.GridRows, 30);
    EXPECT_EQ(settings.ColorProfile, "app.ini");
    EXPECT_TRUE(settings.RepeatAll);
    EXPECT_FALSE(settings.Shuffle);
    EXPECT_EQ(settings.DeskTopJpegQuality, 70);
    EXPECT_FALSE(settings.FRepeat);
    const auto& theme = settings.FColorTheme;
    EXPECT_EQ(theme.MenuBackgroundcolor, clNone);
    EXPECT_EQ(theme.MenuButtonSelectColor, 0x00C0C0C0);
    EXPECT_EQ(theme.ButtonColor, 0x00AEAEAE);
    EXPECT_EQ(theme.BorderColor, 0xC0C000);
    EXPECT_EQ(theme.ToolbarColor, 0);
    EXPECT_EQ(theme.Height, 800);
    EXPECT_EQ(theme.VideoPopupHeight, 400);
    EXPECT_EQ(theme.AudioTemplateFile, "");
}

// 21 keys are written, and booleans are stored as "1". FRepeat is set but comes back false after
// rereading.
TEST_F(UserSettingsTest, PreferencesRoundTrip) {
    Write("Users/bob/uConfig.ini", "");
    TUserSettings settings("bob");
    settings.Shuffle = true;
    settings.GridRows = 12;
    settings.AudioProfile = "64k Audio";
    settings.ColorProfile = "blue.ini";
    settings.FRepeat = true;
    settings.SavePreferences();

    const platform::data::IniFile ini(Folder() / "Users/bob/uConfig.ini");
    EXPECT_EQ(ini.ReadSection("Trelk").size(), 21u);
    EXPECT_EQ(ini.ReadString("Trelk", "Shuffle", ""), "1");
    EXPECT_EQ(ini.ReadString("Trelk", "RepeatAll", ""), "1");

    const TUserSettings reread("bob");
    EXPECT_TRUE(reread.Shuffle);
    EXPECT_EQ(reread.GridRows, 12);
    EXPECT_EQ(reread.AudioProfile, "64k Audio");
    EXPECT_EQ(reread.ColorProfile, "blue.ini");
    EXPECT_FALSE(reread.FRepeat);
}

// The user's folder does not exist, so both saves throw instead of creating it.
TEST_F(UserSettingsTest, SavingWithoutTheUsersFolderRaises) {
    TUserSettings settings("ghost");
    EXPECT_THROW(settings.SavePreferences(), std::runtime_error);
    EXPECT_THROW(settings.SaveColorProfile(), std::runtime_error);
}

// Only the ColorProfile line is added; the existing line and the CRLF endings stay as they were.
TEST_F(UserSettingsTest, SaveColorProfileWritesOnlyThatKey) {
    Write("Users/bob/uConfig.ini", "[Trelk]\r\nGridRows=7\r\n");
    TUserSettings settings("bob");
    settings.ColorProfile = "dark.ini";
    settings.SaveColorProfile();
    EXPECT_EQ(Read("Users/bob/uConfig.ini"), "[Trelk]\r\nGridRows=7\r\nColorProfile=dark.ini\r\n");
}

// templatefile fills all nine page templates, HelpTemplateFile also fills ExtraTemplateFile, and
// PlayImage also fills PlayingImage.
TEST_F(UserSettingsTest, ThemeValuesAndFallbacks) {
    WriteTheme("app.ini", "templatefile=main.htm\r\nPlayImage=play.gif\r\nBorderColor=FF8000\r\n"
                          "ButtonColor=0000FF\r\nHelpTemplateFile=help.htm\r\nThumbRows=3\r\n");
    const TUserSettings settings("bob");
    const auto& theme = settings.FColorTheme;
    for (const auto* file : {&theme.AudioTemplateFile, &theme.VideoTemplateFile, &theme.DVDCDTemplateFile,
                             &theme.ImageTemplateFile, &theme.AdminTemplateFile, &theme.CameraTemplateFile,
                             &theme.DesktopTemplateFile, &theme.OptionsTemplateFile, &theme.TVTemplateFile})
        EXPECT_EQ(*file, "main.htm");
    EXPECT_EQ(theme.HelpTemplateFile, "help.htm");
    EXPECT_EQ(theme.ExtraTemplateFile, "help.htm");
    EXPECT_EQ(theme.PlayImage, "play.gif");
    EXPECT_EQ(theme.PlayingImage, "play.gif");
    EXPECT_EQ(theme.BorderColor, 0x0080FF);
    EXPECT_EQ(theme.ButtonColor, 0x0000FF);
    EXPECT_EQ(theme.ThumbRows, 3);
}

// Empty values, too few digits, non-hex text and a nine-digit value each give clNone without
// stopping the read.
TEST_F(UserSettingsTest, InvalidColoursCountAsNoColour) {
    WriteTheme("app.ini", "ButtonColor=zz12\r\nBorderColor=F80\r\nFontColor=\r\nGridColor=123456789\r\n"
                          "GridFontColor=00ff00\r\nHeight=600\r\n");
    const TUserSettings settings("bob");
    const auto& theme = settings.FColorTheme;
    EXPECT_EQ(theme.ButtonColor, clNone);
    EXPECT_EQ(theme.BorderColor, clNone);
    EXPECT_EQ(theme.FontColor, clNone);
    EXPECT_EQ(theme.GridColor, clNone);
    EXPECT_EQ(theme.GridFontColor, 0x00FF00);
    EXPECT_EQ(theme.Height, 600); // reading went on
}

// A name containing .., a slash, a backslash or an absolute path falls back to app.ini. A plain
// name is found ignoring case. A plain name that is missing is kept, and the theme defaults apply
// (Height 800).
TEST_F(UserSettingsTest, ThemeNamesLeavingTemplatesFallBackToTheDefault) {
    WriteTheme("app.ini", "Height=111\r\n");
    Write("secret.ini", "[Color]\r\nHeight=999\r\n");
    WriteTheme("Blue.INI", "Height=222\r\n");
    const struct {
        const char* stored;
        const char* used;
        int height;
    } cases[] = {
        {"../secret.ini", "app.ini", 111},
        {"..\\secret.ini", "app.ini", 111},
        {"/etc/passwd", "app.ini", 111},
        {"sub/x.ini", "app.ini", 111},
        {"blue.ini", "blue.ini", 222},
        {"missing.ini", "missing.ini", 800},
    };
    for (const auto& c : cases) {
        Write("Users/bob/uConfig.ini", std::string("[Trelk]\r\nColorProfile=") + c.stored + "\r\n");
        const TUserSettings settings("bob");
        EXPECT_EQ(settings.ColorProfile, c.used) << c.stored;
        EXPECT_EQ(settings.FColorTheme.Height, c.height) << c.stored;
    }
}

} // namespace

// Thumbnails are held to 16–1024, JPEG quality to 1–100 and snapshots to 0–8192. For 5000 that
// gives 1024, 100 and 5000.
TEST(UsablePictureSettings, StoredValuesAreClampedWhereThePagesUseThem) {
    const struct {
        int stored, thumb, quality, snapshot;
    } cases[] = {
        {0, 16, 1, 0}, {-5, 16, 1, 0}, {80, 80, 80, 80}, {100, 100, 100, 100},
        {500, 500, 100, 500}, {5000, 1024, 100, 5000}, {99999, 1024, 100, 8192},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsableThumbSize(c.stored), c.thumb) << c.stored;
        EXPECT_EQ(UsableJpegQuality(c.stored), c.quality) << c.stored;
        EXPECT_EQ(UsableSnapshotSize(c.stored), c.snapshot) << c.stored;
    }
}

// A save killed at any moment leaves the values of one save: a child saves width and height
// as a pair, each round a new pair, and is killed (SIGKILL) at a random point.
TEST_F(UserSettingsTest, ASaveKilledAtAnyMomentLeavesOnePairOfValues) {
    // Both keys start as 1. Because the two fallbacks "?" and "!" differ, a key lost in a save
    // also fails the check.
    Write("Users/bob/uConfig.ini", "[Trelk]\r\nThumbImgWidth=1\r\nThumbImgHeight=1\r\n");
    std::mt19937 random(std::random_device{}());
    int trialsThatSaved = 0;
    // 30 kills at random points.
    for (int trial = 0; trial < 30; ++trial) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child saves in an endless loop and ends only when it is killed.
        if (child == 0) {
            TUserSettings settings("bob");
            // Each trial starts at its own value (for trial 3: 300002, 300003, …), so pairs from
            // different trials cannot be confused.
            for (int round = 2 + trial * 100000;; ++round) {
                settings.ThumbImgWidth = round;
                settings.ThumbImgHeight = round;
                settings.SavePreferences();
            }
        }
        // Waits between 5 ms and about 155 ms before the kill.
        std::this_thread::sleep_for(std::chrono::microseconds(5000 + random() % 150000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const platform::data::IniFile ini(Folder() / "Users/bob/uConfig.ini");
        const std::string width = ini.ReadString("Trelk", "ThumbImgWidth", "?");
        EXPECT_EQ(width, ini.ReadString("Trelk", "ThumbImgHeight", "!")) << "trial " << trial;
        // A value longer than one character comes from the child, which shows that at least one
        // save finished before the kill.
        trialsThatSaved += width.size() > 1;
    }
    // Kills that all came before the first save would prove nothing.
    EXPECT_GT(trialsThatSaved, 0);
}
