#include "UserAccounts.h"

#include "PasswordHash.h"
#include "UserNameRules.h"
#include "UsersTable.h"

#include "files/FileUpdateLock.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <stdexcept>

namespace {

// The columns without which the table cannot be edited here.
constexpr const char* kRequiredFields[] = {"UserID", "Username", "userpassword", "Port"};

std::int32_t ParseInteger(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// One above the highest value of a column, but not below `first`.
std::int32_t NextAbove(std::int32_t first, std::int32_t highest) {
    if (highest == std::numeric_limits<std::int32_t>::max())
        return highest;
    return std::max(first, highest + 1);
}

} // namespace

std::string PortRangeError(std::int32_t port) {
    return std::to_string(port) + " is not a valid value for field 'Port'. The allowed range is " +
           std::to_string(kMinUserPort) + " to " + std::to_string(kMaxUserPort);
}

void UserAccounts::Open(const std::filesystem::path& usersFile) {
    FFileName = platform::files::ResolveNoCase(usersFile);
    FReadOnly = false;
    FEditRow.reset();
    FNewPassword.clear();
    if (!std::filesystem::exists(FFileName)) {
        FTable.CreateDataSet(UsersTableFields());
        return;
    }
    try {
        FTable.LoadFromFile(FFileName);
        for (const char* field : kRequiredFields)
            if (!FTable.FieldIndex(field))
                throw std::runtime_error(std::string("the column ") + field + " is missing");
        FTable.First();
    } catch (const std::exception& error) {
        FTable.CreateDataSet(UsersTableFields());
        FReadOnly = true;
        throw std::runtime_error("Unable to read " + FFileName.string() + ": " + error.what() +
                                 ".\nThe users are not shown and nothing will be saved.");
    }
}

void UserAccounts::RequireWritable() const {
    if (FReadOnly)
        throw std::runtime_error("The users file could not be read, so it is not changed.");
}

std::int32_t UserAccounts::IntegerAt(std::size_t row, std::size_t field) {
    return ParseInteger(FTable.ValueAt(row, field));
}

std::string UserAccounts::ProposeUserName() {
    const auto name = *FTable.FieldIndex("Username");
    std::set<std::string> taken;
    for (std::size_t row = 0; row < static_cast<std::size_t>(FTable.RecordCount()); ++row)
        taken.insert(platform::text::FoldCase(FTable.ValueAt(row, name)));
    for (int number = 1;; ++number) {
        std::string proposal = "NewUser" + std::to_string(number);
        if (!taken.contains(platform::text::FoldCase(proposal)))
            return proposal;
    }
}

std::int32_t UserAccounts::Highest(std::string_view field) {
    const auto column = *FTable.FieldIndex(field);
    std::int32_t highest = 0;
    for (std::size_t row = 0; row < static_cast<std::size_t>(FTable.RecordCount()); ++row)
        highest = std::max(highest, IntegerAt(row, column));
    return highest;
}

std::int32_t UserAccounts::NextPort() { return NextAbove(kFirstUserPort, Highest("Port")); }

std::int32_t UserAccounts::NextID() { return NextAbove(kFirstUserID, Highest("UserID")); }

std::optional<std::string> UserAccounts::NameProblem(std::string_view name,
                                                     std::optional<std::size_t> except) {
    if (auto problem = UserNameProblem(name))
        return problem;
    const auto field = *FTable.FieldIndex("Username");
    for (std::size_t row = 0; row < static_cast<std::size_t>(FTable.RecordCount()); ++row) {
        if (row != except && platform::text::EqualsIgnoreCase(FTable.ValueAt(row, field), name))
            return "The user name \"" + FTable.ValueAt(row, field) + "\" is already in use.";
    }
    return std::nullopt;
}

std::optional<std::string> UserAccounts::PortProblem(std::int32_t port,
                                                     std::optional<std::size_t> except) {
    if (port < kMinUserPort || port > kMaxUserPort)
        return PortRangeError(port);
    const auto field = *FTable.FieldIndex("Port");
    const auto name = *FTable.FieldIndex("Username");
    for (std::size_t row = 0; row < static_cast<std::size_t>(FTable.RecordCount()); ++row) {
        if (row != except && IntegerAt(row, field) == port)
            return "Port " + std::to_string(port) + " is already used by user \"" +
                   FTable.ValueAt(row, name) + "\".";
    }
    return std::nullopt;
}

std::optional<std::string> UserAccounts::NewUserProblem(const NewUserValues& values) {
    if (auto problem = NameProblem(values.Username, std::nullopt))
        return problem;
    return PortProblem(values.Port, std::nullopt);
}

namespace {

// The stored form of a typed password: empty stays empty, anything else is hashed, and a
// column too narrow for the hash is refused rather than cutting it.
std::string StoredPassword(platform::data::Dataset& table, std::string_view typed) {
    if (typed.empty())
        return {};
    std::string hash = HashPassword(typed);
    const auto width = table.FieldByName("userpassword").Def().width;
    if (width && static_cast<std::size_t>(*width) < hash.size())
        throw std::runtime_error("The userpassword column of the users file is too narrow for a "
                                 "password hash.");
    return hash;
}

} // namespace

void UserAccounts::AddUser(const NewUserValues& values, std::int32_t userId) {
    RequireWritable();
    PostCurrent();
    if (auto problem = NewUserProblem(values))
        throw std::runtime_error(*problem);
    const std::string password = StoredPassword(FTable, values.userpassword);
    FTable.Append();
    try {
        FTable.FieldByName("UserID").SetInteger(userId);
        const std::pair<const char*, bool> flags[] = {
            {"UserActive", values.UserActive},     {"AudioAccess", values.AudioAccess},
            {"VideoAccess", values.VideoAccess},   {"ImageAccess", values.ImageAccess},
            {"TVAccess", values.TVAccess},         {"CameraAccess", values.CameraAccess},
            {"DVDAccess", values.DVDAccess},       {"DesktopAccess", values.DesktopAccess},
            {"AdminAccess", values.AdminAccess},   {"DocAccess", values.DocAccess}};
        for (const auto& [field, value] : flags)
            FTable.FieldByName(field).SetBoolean(value);
        FTable.FieldByName("Port").SetInteger(values.Port);
        FTable.FieldByName("Username").SetString(values.Username);
        FTable.FieldByName("userpassword").SetString(password);
        FTable.FieldByName("AudioProfile").SetString(values.AudioProfile);
        FTable.FieldByName("VideoProfile").SetString(values.VideoProfile);
        FTable.Post();
    } catch (...) {
        FTable.Cancel();
        throw;
    }
    Save();
}

void UserAccounts::BeginEdit() {
    RequireWritable();
    if (FTable.CurrentState() == platform::data::Dataset::State::Edit)
        return;
    if (FTable.RecordCount() == 0)
        throw std::runtime_error("There is no user to edit.");
    FEditRow = static_cast<std::size_t>(FTable.RecNo() - 1);
    FEditName = FTable.FieldByName("Username").AsString();
    FEditPort = FTable.FieldByName("Port").AsInteger();
    FNewPassword.clear();
    FTable.Edit();
}

void UserAccounts::EditString(std::string_view field, std::string_view value) {
    BeginEdit();
    FTable.FieldByName(field).SetString(value);
}

void UserAccounts::EditBoolean(std::string_view field, bool value) {
    BeginEdit();
    FTable.FieldByName(field).SetBoolean(value);
}

void UserAccounts::EditPort(std::int32_t port) {
    if (port < kMinUserPort || port > kMaxUserPort)
        throw std::runtime_error(PortRangeError(port));
    BeginEdit();
    FTable.FieldByName("Port").SetInteger(port);
}

void UserAccounts::EditPassword(std::string_view typed) {
    BeginEdit();
    FNewPassword = typed;
}

bool UserAccounts::Editing() {
    return FTable.CurrentState() == platform::data::Dataset::State::Edit;
}

void UserAccounts::PostCurrent() {
    if (!Editing())
        return;
    const std::string name = FTable.FieldByName("Username").AsString();
    if (name != FEditName)
        if (auto problem = NameProblem(name, FEditRow))
            throw std::runtime_error(*problem);
    const std::int32_t port = FTable.FieldByName("Port").AsInteger();
    if (port != FEditPort)
        if (auto problem = PortProblem(port, FEditRow))
            throw std::runtime_error(*problem);
    if (!FNewPassword.empty())
        FTable.FieldByName("userpassword").SetString(StoredPassword(FTable, FNewPassword));
    FTable.Post();
    FEditRow.reset();
    FNewPassword.clear();
}

void UserAccounts::CancelCurrent() {
    FTable.Cancel();
    FEditRow.reset();
    FNewPassword.clear();
}

void UserAccounts::DeleteCurrent() {
    RequireWritable();
    CancelCurrent();
    if (FTable.RecordCount() == 0)
        return;
    FTable.Delete();
    Save();
}

void UserAccounts::SetCustomProfile(bool video, std::string_view path) {
    PostCurrent();
    EditString(video ? "CustomVidProfile" : "CustomAudProfile", path);
    PostCurrent();
    Save();
}

std::string UserAccounts::CurrentUserName() {
    if (!FTable.Active() || FTable.RecordCount() == 0)
        return {};
    return FTable.FieldByName("Username").AsString();
}

void UserAccounts::HashPlainPasswords() {
    const auto field = *FTable.FieldIndex("userpassword");
    const int current = FTable.RecNo();
    for (std::size_t row = 0; row < static_cast<std::size_t>(FTable.RecordCount()); ++row) {
        const std::string stored = FTable.ValueAt(row, field);
        if (stored.empty() || IsPasswordHash(stored))
            continue;
        FTable.SetRecNo(static_cast<int>(row) + 1);
        FTable.Edit();
        FTable.FieldAt(field).SetString(StoredPassword(FTable, stored));
        FTable.Post();
    }
    if (current > 0)
        FTable.SetRecNo(current);
}

void UserAccounts::Save() {
    if (FReadOnly || !FTable.Active())
        return;
    PostCurrent();
    HashPlainPasswords();
    WriteFile();
}

void UserAccounts::WriteFile() {
    const platform::files::FileUpdateLock lock(FFileName);
    FTable.SaveToFile(FFileName, UsersFileSaveOptions());
}
