#pragma once
// A signed-in web user's settings: page preferences from Users/<user>/uConfig.ini ([Trelk]),
// the colour theme picked there, the page access flags copied from Users.xml at sign-in and
// the user's streaming profiles. The session's data owns one.

#include "ColorTheme.h"
#include "UserProfile.h"

#include <memory>
#include <string>
#include <string_view>

// The colour theme an account starts with, the base look the page templates are written for.
// Its look is offered in the Skins menu as a skin of its own name, not as this file.
inline constexpr std::string_view kBaseColorTheme = "app.ini";

class TUserSettings {
public:
    // Reads the preferences and the theme; missing files give the defaults.
    explicit TUserSettings(std::string UserName);

    void LoadPreferences();
    // Reads Templates/ + ColorProfile. A name that would leave Templates/ falls back to
    // "app.ini" (and ColorProfile becomes "app.ini").
    void LoadColorTheme();
    // Write every [Trelk] key, or only "ColorProfile". Throw std::runtime_error
    // ("Unable to write to ...") when the file cannot be written.
    void SavePreferences();
    void SaveColorProfile();

    std::string FIniFileName;
    UColorTheme FColorTheme;
    std::unique_ptr<TUserProfile> FProfile; // set by the sign-in

    bool AudioAccess = false;
    bool VideoAccess = false;
    bool ImageAccess = false;
    bool CameraAccess = false;
    bool TVAccess = false;
    bool DesktopAccess = false;
    bool AdminAccess = false;
    bool DocAccess = false;
    bool DVDAccess = false;

    std::string FUserName;

    bool DeskTopAutoRefresh = true;
    int DeskTopRefreshRate = 5;
    int DeskTopJpegQuality = 70;
    int DesktopHeight = 0;
    int DeskTopWidth = 0;
    std::string AudioProfile;
    std::string VideoProfile;
    bool ThumbView = true;
    int ThumbRows = 5;
    int ThumbCols = 2;
    int ThumbImgHeight = 80;
    int ThumbImgWidth = 80;
    bool VirtualKeyboard = false;
    std::string ColorProfile = "app.ini";
    int GridRows = 30;
    int AudioPlaylistWidth = 209;
    int VideoPlaylistWidth = 209;
    int ThumbPanelWidth = 209;
    int ThumbCatHeight = 186;

    bool FRepeat = false; // replay the current track; never stored
    bool RepeatAll = true;
    bool Shuffle = false;
};

// The picture settings as the pages use them. The settings page stores what the user typed;
// a page clamps it to what it can make: thumbnails 16..1024 pixels, JPEG quality 1..100,
// snapshot sizes 0..8192 pixels (0: the screen's own size).
int UsableThumbSize(int stored) noexcept;
int UsableJpegQuality(int stored) noexcept;
int UsableSnapshotSize(int stored) noexcept;
