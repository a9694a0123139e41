#pragma once
// A main window's placement kept in an INI section named after the window (main.ini's
// [frmShelvorMain], for example): stored when the window closes, restored when it opens.
//
// Keys: Left, Top, Width, Height (the window's normal geometry without its frame) and
// WindowState (0 normal, 2 maximised; a minimised window is stored as its normal placement).

#include "data/IniFile.h"

#include <string_view>

class QWidget;

namespace platform::desktop {

// Throws "Unable to write to ..." when the file cannot be written.
void SaveWindowPlacement(const QWidget& window, platform::data::IniFile& ini,
                         std::string_view section);

// Applies a stored placement; false (and the window unchanged) when the section holds none.
// A position that lies on no screen any more is left out, so the window cannot open out of
// reach; its size is still taken. The placement is moved and shrunk to fit the screen.
bool RestoreWindowPlacement(QWidget& window, const platform::data::IniFile& ini,
                            std::string_view section);

} // namespace platform::desktop
