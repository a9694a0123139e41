#pragma once
// The skin in force and the routines that remember, restore and choose it. A skin is a Qt style
// sheet kept as a *.skn file in the skins folder; with no skin file the programs show Qt's own
// look (the built-in skin). All four programs share the one key [MAIN] SKINFILE of main.ini.

#include "AppPaths.h"

#include <functional>
#include <string>

// The skin component of a main window: the skin file in force and the style sheet it applies.
class TSkinData {
public:
    // Receives the style sheet text to apply ("" for the built-in look).
    using Applier = std::function<void(const std::string& styleSheet)>;

    // Applies skins to the whole application.
    TSkinData();
    explicit TSkinData(Applier apply);

    // The skin file in force; empty while the built-in skin is.
    const std::string& SkinFile() const noexcept { return FSkinFile; }

    // Applies the style sheet in `fileName` at once ("" returns to the built-in look).
    // Throws std::system_error when the file cannot be read; the skin in force then stays.
    void SetSkinFile(const std::string& fileName);

private:
    std::string FSkinFile;
    Applier FApply;
};

// Writes the skin file in force (possibly empty) to [MAIN] SKINFILE of main.ini. Throws
// "Unable to write to ..." when main.ini cannot be written.
void SaveSkinSetting(const TSkinData& skin, const TAppPaths& paths = AppPaths());

// Applies the skin file named in [MAIN] SKINFILE when that file exists; otherwise the skin in
// force stays.
void LoadSkinSetting(TSkinData& skin, const TAppPaths& paths = AppPaths());

// Applies the skin file that a skin menu caption names: the caption without its "&" marks, taken
// as it stands when it has a folder part, else in the skins folder. Nothing changes when the
// caption is blank or no such file exists.
void SelectSkinFile(TSkinData& skin, const std::string& caption,
                    const TAppPaths& paths = AppPaths());

// The same for an exact file name, "&" included: the skin menus keep each item's file name
// apart from its caption, so there are no accelerator marks to remove.
void SelectSkinFileName(TSkinData& skin, const std::string& fileName,
                        const TAppPaths& paths = AppPaths());
