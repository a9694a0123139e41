#pragma once
// The row of a Dataset that a data-aware component (grid, navigator, edit) showed in one
// render, so that a post from that render acts on that row, wherever another tab has since
// moved the dataset's cursor.

#include "web/RenderContext.h"

#include "data/Dataset.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::web {

struct ShownRow : RenderedMeaning {
    platform::data::Dataset::State state = platform::data::Dataset::State::Inactive;
    // The current row's bookmark; none on an empty dataset or while a new row is inserted.
    std::optional<std::uint64_t> bookmark;
};

// The row `dataset` stands on now; null for no dataset or a closed one.
std::shared_ptr<const ShownRow> RowShownBy(platform::data::Dataset* dataset);

// Puts `dataset` back on the row `shown` stood for. True when it stands there (or the render
// showed no row); false when that row is gone, or another row (or a new one) is being edited.
// Only a browsing dataset moves, so no pending change is posted on the way.
bool ReturnToShownRow(platform::data::Dataset& dataset, const ShownRow& shown);

} // namespace platform::web
