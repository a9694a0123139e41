#pragma once
// Remote-control layouts: a layout file (".RMC", an INI file with one section [MAIN]) and its
// item table (".rml", a datapacket with one row per control of the remote). The layout editor
// writes both; the server's TV page only reads them.

#include "AppPaths.h"

#include "data/Dataset.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The two layout types of [MAIN] TVTunerType.
inline constexpr std::string_view kTunerCardRemote = "TV Tuner Card";
inline constexpr std::string_view kPluginRemote = "Plugin";

// The item types of the table's `type` column, compared upper-cased.
enum class RemoteItemType { Label, Button, Image, Chan, Chbtn, Other };
RemoteItemType RemoteItemTypeOf(std::string_view type);

// The 17 columns of an item table, in file order.
std::vector<platform::data::FieldDef> RemoteItemFields();

// The layout file's item table when [MAIN] names none: the same path with the extension ".rml".
std::filesystem::path DefaultCodeFile(const std::filesystem::path& remoteFile);

// [MAIN] as the editor reads it: Codefile defaults to DefaultCodeFile, TVTunerType to
// "TV Tuner Card", the others to "". A missing file reads as all defaults.
RemoteRecord ReadRemoteRecord(const std::filesystem::path& remoteFile);

// [MAIN] as the TV page reads it: false (and `record` untouched) when the file does not exist;
// else Codefile, Plugin and Imagefile ("" when missing) and IsTunerCard.
bool ReadRemoteLayout(RemoteRecord& record, const std::filesystem::path& remoteFile);

// Writes the four keys of [MAIN], also when empty; other keys and sections stay. Throws
// "Unable to write to ..." when the file cannot be written.
void WriteRemoteRecord(const std::filesystem::path& remoteFile, const RemoteRecord& record);

// Saves an item table merged, as a UTF-8 datapacket.
void SaveItemTable(platform::data::Dataset& items, const std::filesystem::path& codeFile);

// A picture path as a layout stores it, made usable: "..\" + a path below the program folder
// resolves against `appPath`; separators may be "\" or "/". Other paths are returned with "/".
std::string ResolveLayoutPath(const std::string& appPath, std::string_view stored);

// A chosen picture as a layout stores it: below the program folder, "..\" + the rest of the
// path in the old "\" form; elsewhere, the full path unchanged.
std::string StoredLayoutPath(const std::string& appPath, const std::string& chosen);
