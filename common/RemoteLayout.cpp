/*
 * Reads and writes the [MAIN] section of a layout file through IniFile, describes the columns of
 * its item table, and converts picture paths between the stored "..\" form and a usable path.
 * ReadRemoteRecord serves the editor and fills in defaults. ReadRemoteLayout serves the TV page:
 * it first checks that the file exists and reduces TVTunerType to a flag. StoredLayoutPath and
 * ResolveLayoutPath undo each other for paths below appPath.
 */
#include "RemoteLayout.h"

#include "data/IniFile.h"
#include "files/PathNames.h"
#include "text/CaseFold.h"

#include <algorithm>

using platform::data::FieldDef;

namespace {

constexpr std::string_view kMain = "MAIN";

} // namespace

// Matching is on the upper-cased text, so "chbtn" and "ChBtn" both give Chbtn; an empty or unknown
// type gives Other.
RemoteItemType RemoteItemTypeOf(std::string_view type) {
    const std::string upper = platform::text::UpperAscii(type);
    if (upper == "LABEL")
        return RemoteItemType::Label;
    if (upper == "BUTTON")
        return RemoteItemType::Button;
    if (upper == "IMAGE")
        return RemoteItemType::Image;
    if (upper == "CHAN")
        return RemoteItemType::Chan;
    if (upper == "CHBTN")
        return RemoteItemType::Chbtn;
    return RemoteItemType::Other;
}

std::vector<FieldDef> RemoteItemFields() {
    // Code is a memo whose width is raised to 5120 before it takes fourth place in the list, which
    // follows the file's column order.
    FieldDef code = FieldDef::Memo("Code");
    code.width = 5120;
    return {FieldDef::Integer("ID"),          FieldDef::String("Text", 50),
            FieldDef::String("type", 8),      code,
            FieldDef::String("ImageFile", 300), FieldDef::Integer("Top"),
            FieldDef::Integer("Left"),        FieldDef::Integer("Height"),
            FieldDef::Integer("Width"),       FieldDef::String("Hint", 50),
            FieldDef::String("Channel", 10),  FieldDef::String("fontname", 50),
            FieldDef::Integer("fontsize"),    FieldDef::Integer("Fontstyle"),
            FieldDef::String("FontColor", 10), FieldDef::String("Color", 10),
            FieldDef::String("Editor", 50)};
}

std::filesystem::path DefaultCodeFile(const std::filesystem::path& remoteFile) {
    return std::filesystem::path(remoteFile).replace_extension(".rml");
}

RemoteRecord ReadRemoteRecord(const std::filesystem::path& remoteFile) {
    const auto ini = platform::data::IniFile(remoteFile).Snapshot();
    RemoteRecord record;
    // Unlike ReadRemoteLayout, a missing Codefile falls back to the .rml beside the layout, e.g.
    // Remotes/TV.RMC gives Remotes/TV.rml.
    record.Codefile = ini.ReadString(kMain, "Codefile", DefaultCodeFile(remoteFile).string());
    record.Plugin = ini.ReadString(kMain, "Plugin", "");
    record.Imagefile = ini.ReadString(kMain, "Imagefile", "");
    record.TVTunerType = ini.ReadString(kMain, "TVTunerType", kTunerCardRemote);
    return record;
}

bool ReadRemoteLayout(RemoteRecord& record, const std::filesystem::path& remoteFile) {
    // This check comes first and ignores case, so a missing layout returns false with `record`
    // unchanged instead of reading as defaults.
    if (!platform::files::ExistsNoCase(remoteFile))
        return false;
    const auto ini = platform::data::IniFile(remoteFile).Snapshot();
    record.Codefile = ini.ReadString(kMain, "Codefile", "");
    record.Plugin = ini.ReadString(kMain, "Plugin", "");
    record.Imagefile = ini.ReadString(kMain, "Imagefile", "");
    // A missing TVTunerType counts as a tuner card, because the default is "TV Tuner Card"; the
    // comparison ignores case, so "tv tuner card" matches too.
    record.IsTunerCard = platform::text::UpperAscii(ini.ReadString(kMain, "TVTunerType", kTunerCardRemote)) ==
                         "TV TUNER CARD";
    return true;
}

void WriteRemoteRecord(const std::filesystem::path& remoteFile, const RemoteRecord& record) {
    platform::data::IniFile ini(remoteFile);
    ini.WriteString(kMain, "Codefile", record.Codefile);
    ini.WriteString(kMain, "Plugin", record.Plugin);
    ini.WriteString(kMain, "Imagefile", record.Imagefile);
    ini.WriteString(kMain, "TVTunerType", record.TVTunerType);
}

void SaveItemTable(platform::data::Dataset& items, const std::filesystem::path& codeFile) {
    platform::data::SaveOptions options;
    options.declareUtf8 = true;
    // The change log is merged before saving, so the file holds the edited rows themselves.
    items.MergeChangeLog();
    items.SaveToFile(codeFile, options);
}

std::string ResolveLayoutPath(const std::string& appPath, std::string_view stored) {
    const std::string path = platform::files::ToSlashes(stored);
    // After separators become "/", "..\Remotes\images\a.gif" reads "../Remotes/images/a.gif"; with
    // appPath "/opt/app/" the result is "/opt/app/Remotes/images/a.gif".
    if (path.starts_with("../"))
        return appPath + path.substr(3);
    return path;
}

std::string StoredLayoutPath(const std::string& appPath, const std::string& chosen) {
    // The test is a plain text prefix; with appPath "/opt/app/", "/opt/app/Remotes/images/a.gif"
    // becomes "..\Remotes\images\a.gif", which ResolveLayoutPath turns back.
    if (appPath.empty() || !chosen.starts_with(appPath))
        return chosen;
    std::string rest = chosen.substr(appPath.size());
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return "..\\" + rest;
}
