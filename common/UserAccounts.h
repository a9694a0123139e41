#pragma once
// The user table as the user manager keeps it: the whole of Users.xml in one dataset, the
// proposals for a new account, the checks that keep names and ports apart, and the edit of the
// current row with its password.
//
// Passwords never reach the file or a control in the clear: a new password is hashed when its
// row is posted, and an old plain password is hashed when the table is saved. Users.xml is
// written atomically with mode 0600 under its update lock.

#include "ProfileNames.h"

#include "data/Dataset.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Ports a stream can listen on.
inline constexpr std::int32_t kMinUserPort = 1;
inline constexpr std::int32_t kMaxUserPort = 65535;
// The lowest port and user ID a new account is offered.
inline constexpr std::int32_t kFirstUserPort = 22222;
inline constexpr std::int32_t kFirstUserID = 1001;

// The values the add-user wizard collects, with the defaults a new account starts from.
struct NewUserValues {
    std::string Username;
    std::string userpassword; // as typed
    std::int32_t Port = 0;
    bool UserActive = true;
    bool AudioAccess = true;
    bool VideoAccess = true;
    bool ImageAccess = true;
    bool TVAccess = true;
    bool CameraAccess = true;
    bool DVDAccess = true;
    bool DesktopAccess = false;
    bool AdminAccess = false;
    bool DocAccess = true;
    std::string AudioProfile = kNewUserAudioProfile;
    std::string VideoProfile = kNewUserVideoProfile;
};

class UserAccounts {
public:
    // Loads Users.xml; a missing file gives the empty table of the 22 columns, which the first
    // save creates. A file that cannot be read leaves the empty table read-only, so that no
    // save can replace the accounts in it, and throws std::runtime_error saying so.
    void Open(const std::filesystem::path& usersFile);
    bool ReadOnly() const noexcept { return FReadOnly; }
    platform::data::Dataset& Data() noexcept { return FTable; }
    const std::filesystem::path& FileName() const noexcept { return FFileName; }

    // Posts a pending edit (checked, see PostCurrent), hashes old plain passwords and writes
    // the table. Nothing happens while read-only.
    void Save();

    // "NewUser1", "NewUser2", ...: the first not used by any row, ignoring case.
    std::string ProposeUserName();
    // The larger of 22222 and one above the highest port (an empty port counts 0).
    std::int32_t NextPort();
    // The larger of 1001 and one above the highest user ID.
    std::int32_t NextID();

    // Why `values` cannot become an account (name rules, a name or port another row has, a
    // port out of range); nothing when it can.
    std::optional<std::string> NewUserProblem(const NewUserValues& values);
    // Appends the account with `userId` (no names, full access, custom profiles or bookmark
    // flag), posts and saves it. Throws std::runtime_error with the problem when refused.
    void AddUser(const NewUserValues& values, std::int32_t userId);

    // Editing the current row, as the window's controls do. The first change puts the row into
    // edit mode; nothing reaches the file before PostCurrent.
    void EditString(std::string_view field, std::string_view value);
    void EditBoolean(std::string_view field, bool value);
    // Throws the field range error, and keeps the value, for a port outside 1..65535.
    void EditPort(std::int32_t port);
    // What was typed into the password box; an empty box keeps the stored password.
    void EditPassword(std::string_view typed);
    bool Editing();
    // Checks a changed name or port against the rules and the other rows, hashes a new
    // password and posts. Throws std::runtime_error with the problem (the edit stays) when
    // refused; posts nothing when nothing changed.
    void PostCurrent();
    void CancelCurrent();
    // Deletes the current row and saves.
    void DeleteCurrent();
    // Stores a custom profile path (cut to the column's width) in the current row and saves.
    void SetCustomProfile(bool video, std::string_view path);

    // The current row's user name, "" without rows.
    std::string CurrentUserName();

private:
    void BeginEdit();
    void RequireWritable() const;
    std::optional<std::string> NameProblem(std::string_view name, std::optional<std::size_t> except);
    std::optional<std::string> PortProblem(std::int32_t port, std::optional<std::size_t> except);
    void HashPlainPasswords();
    void WriteFile();
    std::int32_t IntegerAt(std::size_t row, std::size_t field); // an empty value counts 0
    std::int32_t Highest(std::string_view field);

    platform::data::Dataset FTable;
    std::filesystem::path FFileName;
    bool FReadOnly = false;
    // What the current row held when its edit began, and the password typed since.
    std::string FEditName;
    std::int32_t FEditPort = 0;
    std::optional<std::size_t> FEditRow;
    std::string FNewPassword;
};

// The field range error of a port outside 1..65535.
std::string PortRangeError(std::int32_t port);
