#pragma once
// A temporary program folder for the user manager: main.ini from the template, Users.xml
// written from rows, and the way the server checks a sign-in against Users.xml.

#include "AppPaths.h"
#include "PasswordHash.h"
#include "UsersTable.h"
#include "support/TempFolder.h"

#include "data/Dataset.h"
#include "files/PathNames.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using UserRow = std::map<std::string, std::string>;

class AccountsProgramFolder {
public:
    AccountsProgramFolder() : paths_(MakeAppPaths(folder_.path())) {
        std::filesystem::copy_file(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "main.ini",
                                   paths_.MainIniFile);
    }

    const ProgramPaths& Paths() const noexcept { return paths_; }
    std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }
    std::filesystem::path UsersFile() const { return paths_.UsersFile; }
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
        return folder_.Write(name, bytes);
    }
    std::string Read(std::string_view name) const { return testsupport::ReadAll(folder_ / name); }

    // Users.xml with the 22 columns (and `extraColumn` when given) and these rows.
    void WriteUsers(const std::vector<UserRow>& rows, const std::string& extraColumn = "") const {
        auto fields = UsersTableFields();
        if (!extraColumn.empty())
            fields.push_back(platform::data::FieldDef::String(extraColumn, 40));
        platform::data::Dataset table;
        table.CreateDataSet(fields);
        for (const auto& row : rows) {
            table.Append();
            for (const auto& [field, value] : row) {
                if (value.empty())
                    continue; // null
                if (table.FieldByName(field).Def().type == platform::data::FieldType::Boolean)
                    table.FieldByName(field).SetBoolean(value == "TRUE");
                else
                    table.FieldByName(field).SetString(value);
            }
            table.Post();
        }
        table.SaveToFile(UsersFile());
    }

    // One column of Users.xml in stored order ("" for null).
    std::vector<std::string> UsersColumn(const std::string& field) const {
        platform::data::Dataset table;
        table.LoadFromFile(UsersFile());
        std::vector<std::string> values;
        for (table.First(); !table.Eof(); table.Next())
            values.push_back(table.FieldByName(field).AsString());
        return values;
    }

    // Is the value of `field` in the user's row null (the attribute absent)?
    bool IsNull(const std::string& userName, const std::string& field) const {
        platform::data::Dataset table;
        table.LoadFromFile(UsersFile());
        return table.Locate("Username", userName) && table.FieldByName(field).IsNull();
    }

private:
    testsupport::TempFolder folder_;
    ProgramPaths paths_;
};

// The server's sign-in rule: the user name looked up in Users.xml ignoring case, an active
// account, and the typed password checked against the stored value with the shared check.
inline bool SignsIn(const std::filesystem::path& usersFile, const std::string& userName,
                    const std::string& password) {
    platform::data::Dataset table;
    table.LoadFromFile(platform::files::ResolveNoCase(usersFile));
    if (!table.Locate("Username", userName, {.partialKey = false, .caseInsensitive = true}))
        return false;
    return table.FieldByName("UserActive").AsBoolean() &&
           VerifyPassword(password, table.FieldByName("userpassword").AsString());
}
