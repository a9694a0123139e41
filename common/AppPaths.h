#pragma once
// The program folder and the fourteen places in it where every program of the system finds its
// data files. Folder values end with "/", file values name a file in the program folder.

#include <filesystem>
#include <string>

struct ProgramPaths {
    std::string AppPath;          // the program folder, with a trailing "/"
    std::string UsersPath;        // Users/
    std::string MainIniFile;      // main.ini
    std::string SkinsPath;        // skins/
    std::string TemplatesPath;    // Templates/
    std::string PluginsPath;      // Plugins/
    std::string RemotesPath;      // Remotes/
    std::string RemoteTempPath;   // Files/RemTemp/
    std::string RemoteImagesPath; // Remotes/images/
    std::string FilesTempPath;    // Files/Temp/
    std::string TempPath;         // TEMP/
    std::string UsersFile;        // Users.xml
    std::string AppLogFile;       // Applog.xml
    std::string FilesPath;        // Files/
};

// The [MAIN] values of one remote-control layout file, shared by the layout editor and the
// server's TV page.
struct RemoteRecord {
    std::string Codefile;
    std::string Plugin;
    std::string Imagefile;
    std::string TVTunerType;
    bool IsTunerCard = false; // only the server's TV page fills it
};

// The path constants of the running program; empty before InitAppPaths and after ClearAppPaths.
const ProgramPaths& AppPaths() noexcept;

// The fourteen values for a program folder.
ProgramPaths MakeAppPaths(const std::filesystem::path& programFolder);

// Sets the path constants from the folder of the running executable and creates the working
// folders Files/Temp/ and TEMP/. Acts only on its first call in the process.
void InitAppPaths();

// The same for an explicit program folder, on every call; for tools and tests that lay out a
// program folder of their own. Call it before any thread reads the paths.
void InitAppPathsFor(const std::filesystem::path& programFolder);

// Empties the path constants at the end of the program.
void ClearAppPaths() noexcept;
