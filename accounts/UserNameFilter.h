#pragma once
// The user-name boxes of the main window and the add-user wizard: the characters a folder name
// cannot hold are discarded as they are typed and when text is pasted.

class QLineEdit;

// Installs the filter on `edit` (the edit owns it).
void InstallUserNameFilter(QLineEdit& edit);
