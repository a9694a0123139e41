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
    return table.Locate("Username", userName, {.partialKey = false, .caseInsensitive = true});
}

} // namespace

TUserProfile::TUserProfile(std::string UserName) : FUserName(std::move(UserName)) {
    LoadProfile();
}

void TUserProfile::LoadProfile() {
    try {
        const auto path = UsersFilePath();
        if (!std::filesystem::exists(path))
            return;
        platform::data::Dataset table;
        table.LoadFromFile(path);
        if (!LocateUser(table, FUserName))
            return;
        // Read all four before assigning any, so a damaged row changes nothing.
        auto audio = table.FieldByName("AudioProfile").AsString();
        auto customAudio = table.FieldByName("CustomAudProfile").AsString();
        auto video = table.FieldByName("VideoProfile").AsString();
        auto customVideo = table.FieldByName("CustomVidProfile").AsString();
        AudioProfile = std::move(audio);
        CustomAudProfile = std::move(customAudio);
        VideoProfile = std::move(video);
        CustomVidProfile = std::move(customVideo);
    } catch (...) {
    }
}

void TUserProfile::SaveProfile() {
    try {
        const auto path = UsersFilePath();
        if (!std::filesystem::exists(path))
            return;
        platform::data::UpdateFile(
            path,
            [this](platform::data::Dataset& table) {
                if (!LocateUser(table, FUserName))
                    return;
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
