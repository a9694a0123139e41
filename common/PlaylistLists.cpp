#include "PlaylistLists.h"

#include "UserNameRules.h"
#include "UserPlaylists.h"

#include "files/AtomicFile.h"
#include "files/PathNames.h"

#include <stdexcept>

std::filesystem::path UserFolderPath(const std::string& usersPath, const std::string& userName) {
    if (const auto problem = UserNameProblem(userName))
        throw std::runtime_error(*problem);
    return platform::files::ResolveNoCase(std::filesystem::path(usersPath) / userName);
}

std::filesystem::path PlaylistListFile(const std::string& usersPath, const std::string& userName,
                                       int kind) {
    const char* name = kind == VideoPlaylistKind ? "VideoPlayList.lst" : "AudioPlayList.lst";
    return platform::files::ResolveNoCase(UserFolderPath(usersPath, userName) / name);
}

std::vector<PlaylistListEntry> ReadPlaylistList(const std::filesystem::path& listFile) {
    const TUserPlaylists list(listFile.string());
    std::vector<PlaylistListEntry> entries;
    entries.reserve(list.FItems.size());
    for (const auto& item : list.FItems)
        entries.push_back({item.Name, item.Object.FFileName});
    return entries;
}

void WritePlaylistList(const std::filesystem::path& listFile,
                       const std::vector<PlaylistListEntry>& entries) {
    std::string text;
    for (const auto& entry : entries)
        text.append(entry.Path).append("\r\n");
    platform::files::WriteFileAtomic(listFile, text);
}

FolderCreation CreateFolderLevel(const std::filesystem::path& folder) {
    std::error_code error;
    if (platform::files::ExistsNoCase(folder))
        return FolderCreation::Existed;
    return std::filesystem::create_directory(folder, error) && !error ? FolderCreation::Created
                                                                    : FolderCreation::Failed;
}
