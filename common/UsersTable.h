#pragma once
// Users.xml in the program folder: one row per account, the same 22 columns for every writer
// (the user manager, the first-run wizard and the server's profile page). The file holds
// password hashes and is always written with mode 0600.

#include "data/DatasetTypes.h"

#include <filesystem>
#include <vector>

// The columns in stored order.
std::vector<platform::data::FieldDef> UsersTableFields();

// Options every save of Users.xml uses.
platform::data::SaveOptions UsersFileSaveOptions();
