#pragma once
// The row of a Dataset that a data-aware component (grid, navigator, edit) showed in one
// render, so that a post from that render acts on that row, wherever another tab has since
// moved the dataset's cursor, and on no other row when the dataset was read anew meanwhile.

#include "web/RenderContext.h"

#include "data/Dataset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::web {

struct ShownRow : RenderedMeaning {
    platform::data::Dataset::State state = platform::data::Dataset::State::Inactive;
    // The current row's bookmark; none on an empty dataset or while a new row is inserted.
    std::optional<std::uint64_t> bookmark;
    // That row's stored values, every field, as the render read them.
    std::vector<std::string> values;
};

// The row `dataset` stands on now; null for no dataset or a closed one.
std::shared_ptr<const ShownRow> RowShownBy(platform::data::Dataset* dataset);

// Puts `dataset` back on the row `shown` stood for: the row of its bookmark while that row
// still holds what was shown, else a row holding exactly those values (a table read again
// from its file gives its rows new bookmarks). True when it stands there (or the render
// showed no row); false when that row is changed or gone, or another row (or a new one) is
// being edited. Only a browsing dataset moves, so no pending change is posted on the way.
bool ReturnToShownRow(platform::data::Dataset& dataset, const ShownRow& shown);

// The line a page shows when a click was dropped because what it named is gone.
inline constexpr const char* kDroppedClickLine =
    "Nothing was done: what you clicked has changed or is gone since this page was shown.";

} // namespace platform::web
