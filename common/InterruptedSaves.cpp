#include "InterruptedSaves.h"

#include "files/PathNames.h"
#include "files/ReadFile.h"
#include "files/SaveTemporaries.h"
#include "text/CaseFold.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
namespace files = platform::files;

constexpr const char* kCategoryLists[] = {"AudioArtist.c1t", "AudioAlbum.c1t", "AudioGenre.c1t",
                                          "AudioYear.c1t", "VidCat.c1t", "ImgCat.c1t"};

bool IsCategoryList(std::string_view name) {
    for (const char* list : kCategoryLists) {
        if (platform::text::EqualsIgnoreCase(name, list))
            return true;
    }
    return false;
}

bool HasExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
    for (const auto extension : extensions) {
        if (name.size() > extension.size() &&
            platform::text::EqualsIgnoreCase(name.substr(name.size() - extension.size()), extension))
            return true;
    }
    return false;
}

// Each user's folder under Users/.
template <typename Visit> void ForEachUserFolder(const ProgramPaths& paths, Visit visit) {
    std::error_code error;
    for (fs::directory_iterator it(paths.UsersPath, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error))
            visit(it->path());
    }
}

// The playlist files a user's two list files name: saved wherever the user chose.
void RemoveInterruptedPlaylistSaves(const fs::path& userFolder) {
    for (const char* list : {"AudioPlayList.lst", "VideoPlayList.lst"}) {
        const auto listFile = files::ResolveNoCase(userFolder / list);
        std::error_code error;
        if (!fs::is_regular_file(listFile, error))
            continue;
        const std::string text = files::ReadFileBytes(listFile);
        std::size_t at = 0;
        while (at < text.size()) {
            const auto end = text.find_first_of("\r\n", at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!line.empty())
                files::RemoveLeftoverTemporaries(files::ResolveNoCase(files::ToSlashes(line)));
            at = end == std::string::npos ? text.size() : end + 1;
        }
    }
}

void RemoveUserFolderSaves(const ProgramPaths& paths, bool playlists) {
    ForEachUserFolder(paths, [playlists](const fs::path& folder) {
        files::RemoveInterruptedSavesWhere(folder, [](std::string_view name) {
            return HasExtension(name, {".lst", ".ini", ".m3u", ".pls"});
        });
        if (playlists)
            RemoveInterruptedPlaylistSaves(folder);
    });
}

void RemoveServerSaves(const ProgramPaths& paths) {
    files::RemoveInterruptedSaves(paths.AppPath, {"Audio.xml", "Video.xml", "Image.xml", "Users.xml", "Device.xml",
                                                  "IPMan.xml", "Applog.xml", "main.ini"});
    files::RemoveInterruptedSavesWhere(paths.AppPath, IsCategoryList);
    // Thumbnails, picture copies, snapshots and pop-up pages: the names the pages make
    // under Files/ all begin with "$".
    files::RemoveInterruptedSavesWhere(paths.FilesPath, [](std::string_view name) { return name.starts_with('$'); });
    files::RemoveInterruptedSavesWhere(paths.RemoteTempPath, [](std::string_view) { return true; });
    RemoveUserFolderSaves(paths, false);
}

} // namespace

void RemoveInterruptedSaves(const ProgramPaths& paths, DataFileOwner owner) noexcept {
    try {
        switch (owner) {
        case DataFileOwner::Server:
            RemoveServerSaves(paths);
            break;
        case DataFileOwner::LibraryManager:
            files::RemoveInterruptedSaves(paths.AppPath, {"Audio.xml", "Video.xml", "Image.xml", "main.ini"});
            files::RemoveInterruptedSavesWhere(paths.AppPath, IsCategoryList);
            break;
        case DataFileOwner::UserManager:
            files::RemoveInterruptedSaves(paths.AppPath, {"Users.xml"});
            RemoveUserFolderSaves(paths, true);
            break;
        case DataFileOwner::RemoteEditor:
            files::RemoveInterruptedSavesWhere(paths.RemotesPath, [](std::string_view name) {
                return HasExtension(name, {".rmc", ".rml"});
            });
            files::RemoveInterruptedSavesWhere(paths.RemoteImagesPath, [](std::string_view) { return true; });
            break;
        }
    } catch (...) {
        // Out of memory or an unreadable list: the next start or the next save tries again.
    }
}
