#include "AppPaths.h"

#include "files/ProgramFolder.h"

#include <mutex>
#include <system_error>

namespace {

// The documented globals: written before any thread starts, read-only afterwards.
ProgramPaths gAppPaths;

std::string WithTrailingSlash(const std::filesystem::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// Missing working folders are created with their parents; a folder that cannot be created is
// passed over silently, and a failure on the first ends the attempt before the second.
void CreateWorkingFolders(const ProgramPaths& paths) noexcept {
    std::error_code ec;
    std::filesystem::create_directories(paths.FilesTempPath, ec);
    if (ec)
        return;
    std::filesystem::create_directories(paths.TempPath, ec);
}

} // namespace

const ProgramPaths& AppPaths() noexcept { return gAppPaths; }

ProgramPaths MakeAppPaths(const std::filesystem::path& programFolder) {
    ProgramPaths paths;
    paths.AppPath = WithTrailingSlash(programFolder);
    const std::string& app = paths.AppPath;
    paths.UsersPath = app + "Users/";
    paths.MainIniFile = app + "main.ini";
    paths.SkinsPath = app + "skins/";
    paths.TemplatesPath = app + "Templates/";
    paths.PluginsPath = app + "Plugins/";
    paths.RemotesPath = app + "Remotes/";
    paths.RemoteTempPath = app + "Files/RemTemp/";
    paths.RemoteImagesPath = app + "Remotes/images/";
    paths.FilesTempPath = app + "Files/Temp/";
    paths.TempPath = app + "TEMP/";
    paths.UsersFile = app + "Users.xml";
    paths.AppLogFile = app + "Applog.xml";
    paths.FilesPath = app + "Files/";
    return paths;
}

void InitAppPaths() {
    static std::once_flag once;
    std::call_once(once, [] { InitAppPathsFor(platform::files::ExecutableFolder()); });
}

void InitAppPathsFor(const std::filesystem::path& programFolder) {
    gAppPaths = MakeAppPaths(programFolder);
    CreateWorkingFolders(gAppPaths);
}

void ClearAppPaths() noexcept { gAppPaths = ProgramPaths{}; }
