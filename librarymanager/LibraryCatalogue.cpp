#include "LibraryCatalogue.h"

#include "FileTypes.h"
#include "ResourceExport.h"

#include "files/FileUpdateLock.h"
#include "files/PathNames.h"

std::string CatalogueFileName(int fileKind) {
    switch (fileKind) {
    case AudioKind: return "Audio.xml";
    case VideoKind: return "Video.xml";
    case ImageKind: return "Image.xml";
    }
    return "";
}

int SearchMinimumKB(int fileKind) {
    switch (fileKind) {
    case AudioKind: return 100;
    case VideoKind: return 1000;
    case ImageKind: return 30;
    }
    return 0;
}

bool LibraryFileExists(const std::string& storedPath) {
    if (storedPath.empty())
        return false;
    std::error_code error;
    const auto path = LibraryFilePath(storedPath);
    return std::filesystem::is_regular_file(path, error);
}

std::filesystem::path LibraryFilePath(const std::string& storedPath) {
    return platform::files::ResolveNoCase(platform::files::ToSlashes(storedPath));
}

bool LibraryCatalogue::Open(int fileKind, const std::filesystem::path& appPath) {
    Close();
    FFileName = appPath / CatalogueFileName(fileKind);
    if (!platform::files::ExistsNoCase(FFileName))
        ExportResource(FileKindWord(fileKind), "File", FFileName.string());
    if (!platform::files::ExistsNoCase(FFileName))
        return false;
    FData.LoadFromFile(platform::files::ResolveNoCase(FFileName));
    return true;
}

void LibraryCatalogue::Close() noexcept {
    FData.Close();
    FEmptied = false;
}

bool LibraryCatalogue::Save() {
    if (!FData.Active() || (FData.ChangeCount() == 0 && !FEmptied))
        return false;
    const auto path = platform::files::ResolveNoCase(FFileName);
    // Held for the save: other programs' saves of the file wait, and leftovers of interrupted
    // saves go.
    const platform::files::FileUpdateLock lock(path);
    FData.SaveToFile(path);
    FEmptied = false;
    return true;
}

void LibraryCatalogue::EmptyAll() {
    if (!FData.Active())
        return;
    FData.EmptyDataSet();
    FEmptied = true;
}

std::string LibraryCatalogue::CurrentFullPath() {
    if (!FData.Active() || FData.RecordCount() == 0 || !FData.FieldIndex("FullPath"))
        return "";
    return FData.FieldByName("FullPath").AsString();
}
