#include "web/ShownRow.h"

namespace platform::web {

using platform::data::Dataset;

namespace {

std::optional<std::uint64_t> CurrentBookmark(Dataset& dataset) {
    if (dataset.CurrentState() == Dataset::State::Insert || dataset.RecordCount() == 0)
        return std::nullopt;
    return dataset.BookmarkAt(static_cast<std::size_t>(dataset.RecNo() - 1));
}

} // namespace

std::shared_ptr<const ShownRow> RowShownBy(Dataset* dataset) {
    if (dataset == nullptr || !dataset->Active())
        return nullptr;
    auto shown = std::make_shared<ShownRow>();
    shown->state = dataset->CurrentState();
    shown->bookmark = CurrentBookmark(*dataset);
    return shown;
}

bool ReturnToShownRow(Dataset& dataset, const ShownRow& shown) {
    if (!dataset.Active())
        return false;
    const Dataset::State now = dataset.CurrentState();
    if (shown.state == Dataset::State::Insert)
        return now == Dataset::State::Insert;
    if (!shown.bookmark)
        return now == Dataset::State::Browse;
    if (now == Dataset::State::Insert)
        return false;
    if (CurrentBookmark(dataset) == shown.bookmark)
        return true;
    return now == Dataset::State::Browse && dataset.GotoBookmark(*shown.bookmark);
}

} // namespace platform::web
