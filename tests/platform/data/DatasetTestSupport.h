#pragma once
// Fixtures the dataset tests share: the shipped templates and a small audio catalogue.

#include "data/Dataset.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace datasettest {

inline std::filesystem::path Template(const std::string& name) {
    return std::filesystem::path(HALVIK_TEMPLATES_DIR) / name;
}

// The audio template with one row per artist, appended in order (Row_ID 1, 2, ...).
inline platform::data::Dataset AudioWith(const std::vector<std::string>& artists) {
    platform::data::Dataset audio;
    audio.LoadFromFile(Template("Audio.xml"));
    for (const std::string& artist : artists) {
        audio.Append();
        audio.FieldByName("Artist").SetString(artist);
        audio.Post();
    }
    audio.First();
    return audio;
}

// The values of one column over the visible rows, in view order.
inline std::vector<std::string> Column(platform::data::Dataset& dataset, const std::string& field) {
    std::vector<std::string> values;
    auto index = *dataset.FieldIndex(field);
    for (const auto& row : dataset.Rows()) values.push_back(row.AsString(index));
    return values;
}

} // namespace datasettest
