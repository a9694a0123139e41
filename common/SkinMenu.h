#pragma once
// The "Skins" menus of the main windows: one radio item per skin file in the skins folder, the
// skin in force checked. Each item keeps its file name in its data, because an "&" in a
// caption is a mnemonic mark in Qt.

#include "AppPaths.h"
#include "MiscUtils.h"

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

// Names (with extension, no folder) of the entries in `skinsPath` matching "*.skn", folders
// included, each once, in the order the file system lists them. A missing folder has none.
std::vector<std::string> SkinFileNames(const std::string& skinsPath);

// Appends to `parent` an item per skin file, in one exclusive group of its own; existing items
// stay. An item is checked when its name equals the file-name part of `currentSkinFile`
// without regard to case. A click on an item calls `onClick` with it.
void FillSkinMenu(QMenu& parent, const std::string& skinsPath, const std::string& currentSkinFile,
                  const std::function<void(QAction*)>& onClick);

// One skin item of `parent`, appended at its end.
QAction* AddSkinMenuItem(QMenu& parent, const std::string& fileName,
                         const std::string& currentSkinFile,
                         const std::function<void(QAction*)>& onClick);

// What a click on a skin item does: check it, apply its skin file, remember the skin in force.
void PopupMenuItemsClick(QAction& item, TSkinData& skin, const ProgramPaths& paths = AppPaths());
