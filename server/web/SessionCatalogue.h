#pragma once
// One catalogue as a session browses it: the session's own cursor over the shared rows, with
// the text search, the filter by a field's value and the sort order the pages set. Searches and
// filters are structured: the typed text is a value, never part of an expression, so a quote
// or a "%" in it is an ordinary character. Every operation does nothing on a closed table.

#include "data/Dataset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SessionCatalogue {
public:
    // `searchFields` are the columns a text search looks in. `caseInsensitive`: filters by a
    // field's value ignore case from the start (else only after the first text search).
    SessionCatalogue(std::vector<std::string> searchFields, bool caseInsensitive);

    // Makes `rows` this catalogue's cursor, with no filter and the stored order.
    void Open(platform::data::Dataset rows);
    platform::data::Dataset& Rows() noexcept { return rows_; }

    // The filter in force, or none when the catalogue is not filtered.
    std::optional<platform::data::Filter> GetFilter() const;
    // The sort: column names separated by ";", "" for the stored order.
    const std::string& GetIndex() const noexcept { return index_; }
    void SetIndex(const std::string& fieldNames);
    // A column title's click: sorts by `field` ascending, or descending when the rows are
    // sorted by it ascending already.
    void SortByTitle(const std::string& field);

    // Rows holding `text` in any search column, ignoring case; an empty text shows every row.
    void Search(const std::string& text);
    // Rows whose `field` equals `value`.
    void FilterBy(const std::string& field, const std::string& value);
    // Rises with every opening and every filter or search put in force: while it stays, the
    // filter a page saw is the one in force.
    std::uint64_t FilterVersion() const noexcept { return filterVersion_; }
    // Puts back a filter GetFilter gave (none shows every row).
    void SetFilter(std::optional<platform::data::Filter> filter) { Apply(std::move(filter)); }
    // Moves to the row whose Row_ID is `rowId`; false when there is none.
    bool Locate(const std::string& rowId);
    // The dataset's own moves: MoveBy stops at the ends and returns the rows moved.
    int MoveBy(int distance);
    void First();
    void Last();
    void Prior();
    void Next();

private:
    void Apply(std::optional<platform::data::Filter> filter);

    std::vector<std::string> searchFields_;
    bool caseInsensitive_;
    platform::data::Dataset rows_;
    std::optional<platform::data::Filter> filter_;
    std::string index_;
    std::uint64_t filterVersion_ = 0;
};
