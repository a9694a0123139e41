#pragma once
// A temporary program folder with main.ini and catalogues written from the templates.

#include "AppPaths.h"
#include "LibraryCatalogue.h"
#include "support/TempFolder.h"

#include "data/Dataset.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using CatalogueRow = std::map<std::string, std::string>;

class LibraryProgramFolder {
public:
    LibraryProgramFolder() : paths_(MakeAppPaths(folder_.path())) {
        std::filesystem::copy_file(Template("main.ini"), paths_.MainIniFile);
    }

    const ProgramPaths& Paths() const noexcept { return paths_; }
    const testsupport::TempFolder& Folder() const noexcept { return folder_; }
    std::filesystem::path operator/(std::string_view name) const { return folder_ / name; }

    static std::filesystem::path Template(const std::string& name) {
        return std::filesystem::path(HALVIK_TEMPLATES_DIR) / name;
    }

    // The kind's catalogue with these rows (field name -> text).
    void WriteCatalogue(int fileKind, const std::vector<CatalogueRow>& rows) const {
        platform::data::Dataset data;
        data.LoadFromFile(Template(CatalogueFileName(fileKind)));
        for (const auto& row : rows) {
            data.Append();
            for (const auto& [field, value] : row)
                data.FieldByName(field).SetString(value);
            data.Post();
        }
        data.SaveToFile(folder_ / CatalogueFileName(fileKind));
    }

    // The values of one column of a catalogue file, in stored order.
    std::vector<std::string> Column(int fileKind, const std::string& field) const {
        platform::data::Dataset data;
        data.LoadFromFile(folder_ / CatalogueFileName(fileKind));
        std::vector<std::string> values;
        for (data.First(); !data.Eof(); data.Next())
            values.push_back(data.FieldByName(field).AsString());
        return values;
    }

    // A small file standing for a media file.
    std::string MediaFile(const std::string& name) const {
        return folder_.Write("media/" + name, "not really media").string();
    }

private:
    testsupport::TempFolder folder_;
    ProgramPaths paths_;
};

// The values of one column of an open dataset, in view order (the cursor ends on the last row).
inline std::vector<std::string> ColumnOf(platform::data::Dataset& data, const std::string& field) {
    std::vector<std::string> values;
    for (data.First(); !data.Eof(); data.Next())
        values.push_back(data.FieldByName(field).AsString());
    return values;
}
