/*
 * Reads and writes a user's four profile columns in the users file named by AppPaths. The loading
 * constructor and LoadProfile open that file into a Dataset, find the user's row and pass it to
 * ReadRow. The other constructor reads a row that the caller has already positioned. SaveProfile
 * finds the same row inside UpdateFile, edits the four fields and posts them, using the users
 * file's save options. Each public path catches all exceptions, so a failure keeps the values the
 * object already holds.
 */
#include "UserProfile.h"

#include "AppPaths.h"
#include "UsersTable.h"
#include "data/Dataset.h"
#include "files/PathNames.h"

namespace {

std::filesystem::path UsersFilePath() {
    return platform::files::ResolveNoCase(AppPaths().UsersFile);
}

bool LocateUser(platform::data::Dataset& table, const std::string& userName) {
    // The whole key must match, ignoring case: "ANN" finds "ann" but not "anna".
    return table.Locate("Username", userName, {.partialKey = false, .caseInsensitive = true});
}

} // namespace

TUserProfile::TUserProfile(std::string UserName) : FUserName(std::move(UserName)) {
    LoadProfile();
}

TUserProfile::TUserProfile(std::string UserName, platform::data::Dataset& users)
    : FUserName(std::move(UserName)) {
    try {
        ReadRow(users);
    } catch (...) {
    }
}

void TUserProfile::LoadProfile() {
    try {
        const auto path = UsersFilePath();
        // Without the file, the defaults or the values already loaded remain.
        if (!std::filesystem::exists(path))
            return;
        platform::data::Dataset table;
        table.LoadFromFile(path);
        // An unknown user reads nothing, so the profile keeps its current values.
        if (!LocateUser(table, FUserName))
            return;
        ReadRow(table);
    } catch (...) {
    }
}

void TUserProfile::ReadRow(platform::data::Dataset& users) {
    // Read all four before assigning any, so a damaged row changes nothing.
    auto audio = users.FieldByName("AudioProfile").AsString();
    auto customAudio = users.FieldByName("CustomAudProfile").AsString();
    auto video = users.FieldByName("VideoProfile").AsString();
    auto customVideo = users.FieldByName("CustomVidProfile").AsString();
    AudioProfile = std::move(audio);
    CustomAudProfile = std::move(customAudio);
    VideoProfile = std::move(video);
    CustomVidProfile = std::move(customVideo);
}

void TUserProfile::SaveProfile() {
    try {
        const auto path = UsersFilePath();
        if (!std::filesystem::exists(path))
            return;
        platform::data::UpdateFile(
            path,
            [this](platform::data::Dataset& table) {
                // An unknown user leaves the table unedited.
                if (!LocateUser(table, FUserName))
                    return;
                // Edit must come before the field writes and Post after them, or the new values
                // are not stored in the row.
                table.Edit();
                table.FieldByName("AudioProfile").SetString(AudioProfile);
                table.FieldByName("CustomAudProfile").SetString(CustomAudProfile);
                table.FieldByName("VideoProfile").SetString(VideoProfile);
                table.FieldByName("CustomVidProfile").SetString(CustomVidProfile);
                table.Post();
            },
            UsersFileSaveOptions());
    } catch (...) {
    }
}
