#pragma once
// A temporary program folder for the desktop units: main.ini from the template, a skins folder.

#include "AppPaths.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <string>

class DesktopProgramFolder {
public:
    DesktopProgramFolder() : paths_(MakeAppPaths(folder_.path())) {}

    const ProgramPaths& Paths() const noexcept { return paths_; }
    const testsupport::TempFolder& Folder() const noexcept { return folder_; }

    // main.ini as the programs export it from their template.
    std::filesystem::path WriteTemplateMainIni() const {
        const auto target = std::filesystem::path(paths_.MainIniFile);
        std::filesystem::copy_file(std::filesystem::path(HALVIK_TEMPLATES_DIR) / "main.ini", target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    std::string MainIni() const { return testsupport::ReadAll(paths_.MainIniFile); }

    std::filesystem::path WriteSkin(const std::string& name, const std::string& styleSheet) const {
        return folder_.Write("skins/" + name, styleSheet);
    }

private:
    testsupport::TempFolder folder_;
    ProgramPaths paths_;
};
