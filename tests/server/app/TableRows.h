#pragma once
// The rows of a datapacket file as text, for the setup wizard's tests (the name is resolved
// without regard to case, as the start-up exports audio.xml and the wizard writes Audio.xml).

#include "data/Dataset.h"
#include "files/PathNames.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wizardtest {

inline std::vector<std::map<std::string, std::string>> Rows(const std::filesystem::path& file,
                                                            const std::vector<std::string>& fields) {
    platform::data::Dataset table;
    table.LoadFromFile(platform::files::ResolveNoCase(file));
    std::vector<std::map<std::string, std::string>> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::map<std::string, std::string> row;
        for (const auto& field : fields)
            row[field] = table.FieldByName(field).AsString();
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> Column(const std::filesystem::path& file, const std::string& field) {
    std::vector<std::string> values;
    for (auto& row : Rows(file, {field}))
        values.push_back(row[field]);
    return values;
}

} // namespace wizardtest
