/*
 * Loads and saves a web user's page preferences and colour theme. The constructor builds the file
 * path once from the users path, the user name and "/uConfig.ini", then loads. kPreferences pairs
 * each [Trelk] key with a member, and ReadIniSettings and WriteIniSettings walk that one table in
 * both directions. Loading always ends with the theme, because the preferences set ColorProfile
 * first. The Usable functions clamp stored numbers into ranges the pages can use.
 */
#include "UserSettings.h"

#include "AppPaths.h"
#include "data/IniFile.h"
#include "data/IniSettings.h"

#include <algorithm>

namespace {

constexpr std::string_view kSection = "Trelk";

// The [Trelk] keys in the order they are written; defaults are the members' initial values.
using Setting = platform::data::IniSetting<TUserSettings>;
const Setting kPreferences[] = {
    {"RepeatAll", &TUserSettings::RepeatAll},
    {"Shuffle", &TUserSettings::Shuffle},
    {"DeskTopAutoRefresh", &TUserSettings::DeskTopAutoRefresh},
    {"DeskTopRefreshRate", &TUserSettings::DeskTopRefreshRate},
    {"DeskTopJpegQuality", &TUserSettings::DeskTopJpegQuality},
    {"DesktopHeight", &TUserSettings::DesktopHeight},
    {"DeskTopWidth", &TUserSettings::DeskTopWidth},
    {"AudioProfile", &TUserSettings::AudioProfile},
    {"VideoProfile", &TUserSettings::VideoProfile},
    {"ThumbView", &TUserSettings::ThumbView},
    {"ThumbRows", &TUserSettings::ThumbRows},
    {"ThumbCols", &TUserSettings::ThumbCols},
    {"ThumbImgHeight", &TUserSettings::ThumbImgHeight},
    {"ThumbImgWidth", &TUserSettings::ThumbImgWidth},
    {"VirtualKeyboard", &TUserSettings::VirtualKeyboard},
    {"ColorProfile", &TUserSettings::ColorProfile},
    {"GridRows", &TUserSettings::GridRows},
    {"AudioPlaylistWidth", &TUserSettings::AudioPlaylistWidth},
    {"VideoPlaylistWidth", &TUserSettings::VideoPlaylistWidth},
    {"ThumbPanelWidth", &TUserSettings::ThumbPanelWidth},
    {"ThumbCatHeight", &TUserSettings::ThumbCatHeight},
};

} // namespace

TUserSettings::TUserSettings(std::string UserName)
    : FIniFileName(AppPaths().UsersPath + UserName + "/uConfig.ini"), FUserName(std::move(UserName)) {
    LoadPreferences();
}

void TUserSettings::LoadPreferences() {
    // All keys are read from one snapshot taken when loading starts.
    const auto ini = platform::data::IniFile(FIniFileName).Snapshot();
    // The members keep their initial values for any key the file lacks.
    platform::data::ReadIniSettings<TUserSettings>(ini, kSection, kPreferences, *this);
    LoadColorTheme();
}

void TUserSettings::LoadColorTheme() {
    // The name comes from a file the user's pages write; it must not reach outside Templates/.
    if (!IsPlainThemeName(ColorProfile))
        ColorProfile = kBaseColorTheme;
    // The theme is read from the templates path joined directly with the checked name.
    FColorTheme = ReadColorTheme(AppPaths().TemplatesPath + ColorProfile);
}

void TUserSettings::SavePreferences() {
    platform::data::IniFile ini(FIniFileName);
    platform::data::WriteIniSettings<TUserSettings>(ini, kSection, kPreferences, *this);
}

void TUserSettings::SaveColorProfile() {
    // Only this key is written; the other stored preferences are left untouched.
    platform::data::IniFile(FIniFileName).WriteString(kSection, "ColorProfile", ColorProfile);
}

int UsableThumbSize(int stored) noexcept {
    // For example, 8 becomes 16, 2000 becomes 1024 and 80 stays 80.
    return std::clamp(stored, 16, 1024);
}

int UsableJpegQuality(int stored) noexcept {
    return std::clamp(stored, 1, 100);
}

int UsableSnapshotSize(int stored) noexcept {
    // 0 passes through unchanged, and -5 becomes 0.
    return std::clamp(stored, 0, 8192);
}
