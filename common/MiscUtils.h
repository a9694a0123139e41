#pragma once
// The skin in force and the routines that remember, restore and choose it. A skin is a Qt style
// sheet kept as a *.skn file in the skins folder; with no skin file the programs show Qt's own
// look (the built-in skin). All four programs share the one key [MAIN] SKINFILE of main.ini.

#include "AppPaths.h"
#include "SkinData.h"

#include <functional>
#include <string>

// Writes the skin file in force (possibly empty) to [MAIN] SKINFILE of main.ini. Throws
// "Unable to write to ..." when main.ini cannot be written.
void SaveSkinSetting(const TSkinData& skin, const ProgramPaths& paths = AppPaths());

// Applies the skin file named in [MAIN] SKINFILE when that file exists; otherwise the skin in
// force stays.
void LoadSkinSetting(TSkinData& skin, const ProgramPaths& paths = AppPaths());

// Applies the skin file that a skin menu caption names: the caption without its "&" marks, taken
// as it stands when it has a folder part, else in the skins folder. Nothing changes when the
// caption is blank or no such file exists.
void SelectSkinFile(TSkinData& skin, const std::string& caption,
                    const ProgramPaths& paths = AppPaths());

// The same for an exact file name, "&" included: the skin menus keep each item's file name
// apart from its caption, so there are no accelerator marks to remove.
void SelectSkinFileName(TSkinData& skin, const std::string& fileName,
                        const ProgramPaths& paths = AppPaths());
