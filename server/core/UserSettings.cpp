#include "UserSettings.h"

#include "AppPaths.h"
#include "data/IniFile.h"

#include <algorithm>

namespace {

constexpr std::string_view kSection = "Trelk";
constexpr std::string_view kDefaultTheme = "app.ini";

} // namespace

TUserSettings::TUserSettings(std::string UserName)
    : FIniFileName(AppPaths().UsersPath + UserName + "/uConfig.ini"), FUserName(std::move(UserName)) {
    LoadPreferences();
}

void TUserSettings::LoadPreferences() {
    const auto ini = platform::data::IniFile(FIniFileName).Snapshot();
    RepeatAll = ini.ReadBool(kSection, "RepeatAll", true);
    Shuffle = ini.ReadBool(kSection, "Shuffle", false);
    DeskTopAutoRefresh = ini.ReadBool(kSection, "DeskTopAutoRefresh", true);
    DeskTopRefreshRate = ini.ReadInteger(kSection, "DeskTopRefreshRate", 5);
    DeskTopJpegQuality = ini.ReadInteger(kSection, "DeskTopJpegQuality", 70);
    DesktopHeight = ini.ReadInteger(kSection, "DesktopHeight", 0);
    DeskTopWidth = ini.ReadInteger(kSection, "DeskTopWidth", 0);
    AudioProfile = ini.ReadString(kSection, "AudioProfile", "");
    VideoProfile = ini.ReadString(kSection, "VideoProfile", "");
    ThumbView = ini.ReadBool(kSection, "ThumbView", true);
    ThumbRows = ini.ReadInteger(kSection, "ThumbRows", 5);
    ThumbCols = ini.ReadInteger(kSection, "ThumbCols", 2);
    ThumbImgHeight = ini.ReadInteger(kSection, "ThumbImgHeight", 80);
    ThumbImgWidth = ini.ReadInteger(kSection, "ThumbImgWidth", 80);
    VirtualKeyboard = ini.ReadBool(kSection, "VirtualKeyboard", false);
    ColorProfile = ini.ReadString(kSection, "ColorProfile", kDefaultTheme);
    GridRows = ini.ReadInteger(kSection, "GridRows", 30);
    AudioPlaylistWidth = ini.ReadInteger(kSection, "AudioPlaylistWidth", 209);
    VideoPlaylistWidth = ini.ReadInteger(kSection, "VideoPlaylistWidth", 209);
    ThumbPanelWidth = ini.ReadInteger(kSection, "ThumbPanelWidth", 209);
    ThumbCatHeight = ini.ReadInteger(kSection, "ThumbCatHeight", 186);
    LoadColorTheme();
}

void TUserSettings::LoadColorTheme() {
    // The name comes from a file the user's pages write; it must not reach outside Templates/.
    if (!IsPlainThemeName(ColorProfile))
        ColorProfile = kDefaultTheme;
    FColorTheme = ReadColorTheme(AppPaths().TemplatesPath + ColorProfile);
}

void TUserSettings::SavePreferences() {
    platform::data::IniFile ini(FIniFileName);
    ini.WriteBool(kSection, "RepeatAll", RepeatAll);
    ini.WriteBool(kSection, "Shuffle", Shuffle);
    ini.WriteBool(kSection, "DeskTopAutoRefresh", DeskTopAutoRefresh);
    ini.WriteInteger(kSection, "DeskTopRefreshRate", DeskTopRefreshRate);
    ini.WriteInteger(kSection, "DeskTopJpegQuality", DeskTopJpegQuality);
    ini.WriteInteger(kSection, "DesktopHeight", DesktopHeight);
    ini.WriteInteger(kSection, "DeskTopWidth", DeskTopWidth);
    ini.WriteString(kSection, "AudioProfile", AudioProfile);
    ini.WriteString(kSection, "VideoProfile", VideoProfile);
    ini.WriteBool(kSection, "ThumbView", ThumbView);
    ini.WriteInteger(kSection, "ThumbRows", ThumbRows);
    ini.WriteInteger(kSection, "ThumbCols", ThumbCols);
    ini.WriteInteger(kSection, "ThumbImgHeight", ThumbImgHeight);
    ini.WriteInteger(kSection, "ThumbImgWidth", ThumbImgWidth);
    ini.WriteBool(kSection, "VirtualKeyboard", VirtualKeyboard);
    ini.WriteString(kSection, "ColorProfile", ColorProfile);
    ini.WriteInteger(kSection, "GridRows", GridRows);
    ini.WriteInteger(kSection, "AudioPlaylistWidth", AudioPlaylistWidth);
    ini.WriteInteger(kSection, "VideoPlaylistWidth", VideoPlaylistWidth);
    ini.WriteInteger(kSection, "ThumbPanelWidth", ThumbPanelWidth);
    ini.WriteInteger(kSection, "ThumbCatHeight", ThumbCatHeight);
}

void TUserSettings::SaveColorProfile() {
    platform::data::IniFile(FIniFileName).WriteString(kSection, "ColorProfile", ColorProfile);
}

int UsableThumbSize(int stored) noexcept {
    return std::clamp(stored, 16, 1024);
}

int UsableJpegQuality(int stored) noexcept {
    return std::clamp(stored, 1, 100);
}

int UsableSnapshotSize(int stored) noexcept {
    return std::clamp(stored, 0, 8192);
}
