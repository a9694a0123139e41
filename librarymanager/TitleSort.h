#pragma once
// Sorting a catalogue by a grid column's title: the first click on a column sorts it
// ascending, the next click on the same column reverses it, and so on. Each column and
// direction gets a named index of its own ("ArtistAscIndex"), made on first use and reused
// while the catalogue stays open.

#include "data/Dataset.h"

#include <set>
#include <string>

// The index of `fieldName` in one direction: field name + "Asc"/"Desc" + "Index".
std::string SortIndexName(const std::string& fieldName, bool descending);

class TitleSort {
public:
    static constexpr int kNoColumn = -9;

    // Sorts `data` by the column clicked; returns the index name now in force.
    std::string TitleClick(platform::data::Dataset& data, int column, const std::string& fieldName);

    // A newly opened catalogue has none of the indexes made so far.
    void ForgetIndexes() { FIndexes.clear(); }
    // No column sorted (as when the window is shown).
    void Reset() noexcept {
        FSortColumn = kNoColumn;
        FSortDescending = false;
    }

    int SortColumn() const noexcept { return FSortColumn; }
    bool SortDescending() const noexcept { return FSortDescending; }
    // The indexes made on the open catalogue.
    const std::set<std::string>& Indexes() const noexcept { return FIndexes; }

private:
    int FSortColumn = kNoColumn;
    bool FSortDescending = false;
    std::set<std::string> FIndexes;
};
