#include "UsersTable.h"

std::vector<platform::data::FieldDef> UsersTableFields() {
    using platform::data::FieldDef;
    return {
        FieldDef::Integer("UserID"),
        FieldDef::String("Username", 50),
        FieldDef::String("userpassword", 50),
        FieldDef::String("Firstname", 25),
        FieldDef::String("LastName", 30),
        FieldDef::Boolean("UserActive"),
        FieldDef::Integer("Port"),
        FieldDef::Boolean("fullaccess"),
        FieldDef::String("AudioProfile", 50),
        FieldDef::String("CustomAudProfile", 300),
        FieldDef::String("VideoProfile", 50),
        FieldDef::String("CustomVidProfile", 300),
        FieldDef::Boolean("AudioAccess"),
        FieldDef::Boolean("VideoAccess"),
        FieldDef::Boolean("ImageAccess"),
        FieldDef::Boolean("TVAccess"),
        FieldDef::Boolean("CameraAccess"),
        FieldDef::Boolean("DVDAccess"),
        FieldDef::Boolean("DesktopAccess"),
        FieldDef::Boolean("AdminAccess"),
        FieldDef::Boolean("DocAccess"),
        FieldDef::Boolean("BookMarkAccess"),
    };
}

platform::data::SaveOptions UsersFileSaveOptions() {
    platform::data::SaveOptions options;
    options.mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    return options;
}
