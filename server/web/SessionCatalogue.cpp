#include "SessionCatalogue.h"

#include "LibrarySort.h"

using platform::data::Case;
using platform::data::Filter;

SessionCatalogue::SessionCatalogue(std::vector<std::string> searchFields, bool caseInsensitive)
    : searchFields_(std::move(searchFields)), caseInsensitive_(caseInsensitive) {}

void SessionCatalogue::Open(platform::data::Dataset rows) {
    rows_ = std::move(rows);
    filter_.reset();
    index_.clear();
    ++filterVersion_;
}

std::optional<Filter> SessionCatalogue::GetFilter() const {
    return rows_.Filtered() ? filter_ : std::nullopt;
}

void SessionCatalogue::SetIndex(const std::string& fieldNames) {
    if (!rows_.Active())
        return;
    const auto keys = LibrarySortKeys(fieldNames);
    if (!keys.empty())
        rows_.AddIndex(fieldNames, keys);
    rows_.SetIndexName(keys.empty() ? std::string() : fieldNames);
    index_ = keys.empty() ? std::string() : fieldNames;
}

void SessionCatalogue::SortByTitle(const std::string& field) {
    SetIndex(index_ == field ? DescendingSortName(field) : field);
}

void SessionCatalogue::Apply(std::optional<Filter> filter) {
    if (!rows_.Active())
        return;
    ++filterVersion_;
    filter_ = std::move(filter);
    if (filter_) {
        rows_.SetFilter(*filter_);
        rows_.SetFiltered(true);
    } else {
        rows_.SetFiltered(false);
    }
}

void SessionCatalogue::Search(const std::string& text) {
    if (text.empty()) {
        Apply(std::nullopt);
        return;
    }
    caseInsensitive_ = true;
    std::vector<Filter> parts;
    for (const auto& field : searchFields_)
        parts.push_back(Filter::Contains(field, text, Case::Ignore));
    Apply(parts.size() == 1 ? std::move(parts.front()) : Filter::AnyOf(std::move(parts)));
}

void SessionCatalogue::FilterBy(const std::string& field, const std::string& value) {
    Apply(Filter::Equals(field, value, caseInsensitive_ ? Case::Ignore : Case::Sensitive));
}

bool SessionCatalogue::Locate(const std::string& rowId) {
    return rows_.Active() && rows_.Locate("Row_ID", rowId);
}

int SessionCatalogue::MoveBy(int distance) {
    return rows_.Active() ? rows_.MoveBy(distance) : 0;
}

void SessionCatalogue::First() {
    if (rows_.Active())
        rows_.First();
}

void SessionCatalogue::Last() {
    if (rows_.Active())
        rows_.Last();
}

void SessionCatalogue::Prior() {
    if (rows_.Active())
        rows_.Prior();
}

void SessionCatalogue::Next() {
    if (rows_.Active())
        rows_.Next();
}
