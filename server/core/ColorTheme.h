#pragma once
// Colour themes: INI files under Templates/ with one section [Color] that say how the web
// pages look. Colours are numbers in the $00BBGGRR layout; clNone leaves an element's colour
// unset. Theme files are installation content: read, never written.

#include "HtmlColor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct UColorTheme {
    TColor MenuBackgroundcolor = clNone;
    TColor MenuButtonColor = clNone;
    TColor MenuButtonSelectColor = 0x00C0C0C0;
    TColor MenuButtonFontColor = 0xFFFFFF;
    TColor ButtonColor = 0x00AEAEAE;
    TColor ButtonFontColor = 0xFFFFFF;
    TColor BackgroundColor = 0xFFFFFF;
    TColor FontColor = 0;
    TColor BorderColor = 0xC0C000; // HTML "00C0C0": red 00, green C0, blue C0
    TColor GridHeaderColor = 0x00808080;
    TColor GridSelectionColor = 0x00C0C0C0;
    TColor GridColor = clNone;
    TColor GridFontColor = 0xFFFFFF;
    TColor GridBorderColor = 0xFFFFFF;
    TColor ToolbarColor = 0;
    std::string PlaySelectionColor;
    int Height = 800;
    int Width = 1200;
    int BorderWidth = 1;
    int AudioPlaylistWidth = 209;
    int VideoPlaylistWidth = 209;
    int ThumbPanelWidth = 209;
    int ThumbCatHeight = 186;
    std::string BackgroundImage;
    int AudioGridRows = 20;
    int VideoGridRows = 20;
    int ImageGridRows = 20;
    int LogGridRows = 20;
    int ThumbRows = 5;
    int ThumbCols = 2;
    std::string AudioPopupFile;
    int AudioPopupWidth = 350;
    int AudioPopupHeight = 150;
    std::string VideoPopupFile;
    int VideoPopupWidth = 400;
    int VideoPopupHeight = 400;
    std::string templatefile;
    std::string AudioTemplateFile;
    std::string VideoTemplateFile;
    std::string DVDCDTemplateFile;
    std::string ImageTemplateFile;
    std::string AdminTemplateFile;
    std::string CameraTemplateFile;
    std::string DesktopTemplateFile;
    std::string OptionsTemplateFile;
    std::string TVTemplateFile;
    std::string HelpTemplateFile;
    std::string ExtraTemplateFile; // read from "HelpTemplateFile" as well
    std::string PlayImage;
    std::string PlayingImage;
    std::string StopImage;
    std::string NextImage;
    std::string PriorImage;
    std::string FirstImage;
    std::string LastImage;
    std::string PageUpImage;
    std::string PageDownImage;
    std::string SearchImage;
    std::string CategoryImage;
    std::string ActivateImage;
    std::string DeActivateImage;
    std::string SnapImage;
    std::string BanImage;
    std::string DisconnectImage;
    std::string LookupImage;
};

// The theme in `file` ([Color]); a missing file or key gives the default. A colour value that
// does not convert counts as clNone and reading goes on.
UColorTheme ReadColorTheme(const std::filesystem::path& file);

// Can `name` be used as a theme file name under Templates/? (No folders, no "..".)
bool IsPlainThemeName(std::string_view name);
