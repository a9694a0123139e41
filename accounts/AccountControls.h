#pragma once
// Controls the main window and the add-user wizard both show: the user-name box's filter, the
// system-profile combo boxes and the page-access check boxes.

#include "UserNameFilter.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;

// An editable combo box offering the audio (or video) profile names.
QComboBox* NewProfileBox(bool video);

// The eight access check boxes in the order of kAccessBoxes, laid out in two columns of `grid`.
void AddAccessBoxes(QGridLayout& grid, std::array<QCheckBox*, 8>& boxes);
