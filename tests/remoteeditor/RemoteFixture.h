#pragma once
// A temporary program folder with its Remotes/ folder for the layout editor's tests, with helpers to write layouts,
// plug-in descriptors and the test plug-in into it.

#include "AppPaths.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <string>

class RemoteProgramFolder {
public:
    RemoteProgramFolder() : paths_(MakeAppPaths(folder_.path())) {
        std::filesystem::create_directories(paths_.RemotesPath);
    }

    const ProgramPaths& Paths() const noexcept { return paths_; }
    std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const {
        return folder_.Write(name, bytes);
    }
    std::string Read(std::string_view name) const { return testsupport::ReadAll(folder_ / name); }

    // Plugins/<cfgName> naming `library`, and the library copied in under that name.
    void AddPlugin(const std::string& cfgName, const std::string& name, const std::string& library,
                   const std::filesystem::path& builtLibrary) const {
        Write("Plugins/" + cfgName, "Name=" + name + "\r\nDescription=For tests\r\nPlugin=" + library + "\r\n");
        std::filesystem::copy_file(builtLibrary, folder_ / ("Plugins/" + library),
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    testsupport::TempFolder folder_;
    ProgramPaths paths_;
};
