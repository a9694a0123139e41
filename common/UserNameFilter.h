#pragma once
// The user-name boxes of the user manager and of the server's setup wizard discard the
// characters a folder name cannot hold, whether typed or pasted.

class QLineEdit;

// The edit owns the filter.
void InstallUserNameFilter(QLineEdit& edit);
