#include "MiscUtils.h"

#include "data/IniFile.h"
#include "files/PathNames.h"


#include <algorithm>
#include <filesystem>

namespace {

constexpr const char* kMainSection = "MAIN";
constexpr const char* kSkinFileKey = "SKINFILE";

bool FileExists(const std::string& name) {
    if (name.empty())
        return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(platform::files::ResolveNoCase(name), ec);
}

bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

} // namespace

void SaveSkinSetting(const TSkinData& skin, const ProgramPaths& paths) {
    platform::data::IniFile(paths.MainIniFile)
        .WriteString(kMainSection, kSkinFileKey, skin.SkinFile());
}

void LoadSkinSetting(TSkinData& skin, const ProgramPaths& paths) {
    const std::string stored =
        platform::data::IniFile(paths.MainIniFile).ReadString(kMainSection, kSkinFileKey, "");
    const std::string fileName = platform::files::ToSlashes(stored);
    if (FileExists(fileName))
        skin.SetSkinFile(fileName);
}

void SelectSkinFile(TSkinData& skin, const std::string& caption, const ProgramPaths& paths) {
    std::string name = caption;
    std::erase(name, '&');
    SelectSkinFileName(skin, name, paths);
}

void SelectSkinFileName(TSkinData& skin, const std::string& fileName, const ProgramPaths& paths) {
    if (IsBlank(fileName))
        return;
    const std::string name = platform::files::ToSlashes(fileName);
    const std::string path = name.find('/') != std::string::npos ? name : paths.SkinsPath + name;
    if (FileExists(path))
        skin.SetSkinFile(path);
}
