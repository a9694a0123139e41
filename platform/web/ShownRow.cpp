/*
 * Records the row a dataset's cursor stood on at render time (its state, bookmark and stored
 * values) and later brings the dataset back there. It goes by bookmark when that row still holds
 * those values, else it scans the visible rows for an exact match, and it moves the cursor only
 * while browsing.
 */
#include "web/ShownRow.h"

namespace platform::web {

using platform::data::Dataset;

namespace {

// RecNo counts from 1, while BookmarkAt and VisibleRow take rows from 0, hence the minus one here
// and below.
std::optional<std::uint64_t> CurrentBookmark(Dataset& dataset) {
    if (dataset.CurrentState() == Dataset::State::Insert || dataset.RecordCount() == 0)
        return std::nullopt;
    return dataset.BookmarkAt(static_cast<std::size_t>(dataset.RecNo() - 1));
}

// Does the visible row `row` hold `values` as stored (not as being edited)?
bool RowHolds(Dataset& dataset, std::size_t row, const std::vector<std::string>& values) {
    if (values.size() != dataset.FieldCount())
        return false;
    const auto stored = dataset.VisibleRow(row);
    for (std::size_t field = 0; field < values.size(); ++field)
        if (stored.AsString(field) != values[field])
            return false;
    return true;
}

bool CurrentRowHolds(Dataset& dataset, const std::vector<std::string>& values) {
    // An empty dataset has no current row to read, so it never matches.
    return dataset.RecordCount() > 0 && RowHolds(dataset, static_cast<std::size_t>(dataset.RecNo() - 1), values);
}

// Moves a browsing `dataset` to the first row holding `values`.
bool GotoRowHolding(Dataset& dataset, const std::vector<std::string>& values) {
    // The scan starts from the first row, so among duplicate rows the earliest one is chosen.
    const auto count = static_cast<std::size_t>(dataset.RecordCount());
    for (std::size_t row = 0; row < count; ++row) {
        if (RowHolds(dataset, row, values)) {
            dataset.SetRecNo(static_cast<int>(row + 1));
            return true;
        }
    }
    return false;
}

} // namespace

std::shared_ptr<const ShownRow> RowShownBy(Dataset* dataset) {
    if (dataset == nullptr || !dataset->Active())
        return nullptr;
    // An open dataset that is inserting or has no rows gives a ShownRow holding its state only,
    // with no values.
    auto shown = std::make_shared<ShownRow>();
    shown->state = dataset->CurrentState();
    shown->bookmark = CurrentBookmark(*dataset);
    if (shown->bookmark) {
        const auto stored = dataset->VisibleRow(static_cast<std::size_t>(dataset->RecNo() - 1));
        shown->values.reserve(dataset->FieldCount());
        for (std::size_t field = 0; field < dataset->FieldCount(); ++field)
            shown->values.push_back(stored.AsString(field));
    }
    return shown;
}

bool ReturnToShownRow(Dataset& dataset, const ShownRow& shown) {
    if (!dataset.Active())
        return false;
    const Dataset::State now = dataset.CurrentState();
    // A render made during an insert matches only while the dataset is still inserting; no row is
    // compared.
    if (shown.state == Dataset::State::Insert)
        return now == Dataset::State::Insert;
    if (!shown.bookmark)
        return now == Dataset::State::Browse;
    if (now == Dataset::State::Insert)
        return false;
    // A row being edited is the one shown when it holds what was shown, whatever its bookmark.
    if (CurrentBookmark(dataset) == shown.bookmark || now != Dataset::State::Browse)
        return CurrentRowHolds(dataset, shown.values);
    if (dataset.GotoBookmark(*shown.bookmark) && CurrentRowHolds(dataset, shown.values))
        return true;
    return GotoRowHolding(dataset, shown.values);
}

} // namespace platform::web
