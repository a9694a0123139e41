#pragma once
// A grid showing the rows of a Dataset: titled columns bound to fields, optionally a link on a
// column that posts the row's position in the rendered grid (the server maps it back to the
// row's link value as that render showed it, and acts only while that row is still there),
// title clicks, a row limit, and a render-cell hook. Unless FromStart is set the grid starts at
// the dataset's current row, so moving the cursor pages the grid; a post from a render puts the
// cursor back where that render stood, so the page's buttons act on what it showed.

#include "web/Component.h"

#include "data/Dataset.h"

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace platform::web {

struct DBGridCell {
    int row = 0;     // 0 is the title row; data rows count from 1 as shown
    int column = 0;
    std::string text;
    bool rawHtml = false;
    std::string width;
    // Shown instead of the text; owned by a container, and marked SetHostedInCell(true) by the
    // page so that its container leaves it out.
    Component* control = nullptr;
    // The shown row's text of `field` (empty on the title row or for a missing field).
    std::function<std::string(std::string_view field)> value;
};

struct DBGridColumn {
    std::string title;
    std::string fieldName;
    std::string width;      // CSS width of the column's cells
    std::string linkField;  // when set, the cell is a link whose click passes this field's value
    std::function<void(const std::string& linkValue)> OnClick;
    std::function<void(DBGridColumn& column)> OnTitleClick;
};

class DBGrid : public Component {
public:
    using Component::Component;

    // The dataset shown (not owned); null shows an empty grid.
    void SetDataset(platform::data::Dataset* dataset) noexcept { dataset_ = dataset; }
    platform::data::Dataset* Dataset() const noexcept { return dataset_; }

    DBGridColumn& AddColumn(std::string title, std::string fieldName);
    std::vector<DBGridColumn>& Columns() noexcept { return columns_; }

    int RowLimit() const noexcept { return rowLimit_; }
    void SetRowLimit(int rows) noexcept { rowLimit_ = rows; }
    void SetFromStart(bool fromStart) noexcept { fromStart_ = fromStart; }
    void SetShowTitles(bool show) noexcept { showTitles_ = show; }
    // The class of the title row; the grid's own class covers the other rows.
    void SetTitleCssClass(std::string css) { titleCss_ = std::move(css); }
    void SetShowIndicator(bool show) noexcept { showIndicator_ = show; }
    // Background of the dataset's current row; empty marks no row.
    void SetCurrentRowColor(std::string colour) { currentRowColor_ = std::move(colour); }
    void SetCellPadding(int pixels) noexcept { cellPadding_ = pixels; }
    // The link values name their rows (a key: no two rows share one), so a link acts on the
    // row holding its value even when the dataset was read anew and its bookmarks changed.
    void SetLinksNameRows(bool byValue) noexcept { linksNameRows_ = byValue; }

    // Called for every shown cell before it is written. A link cell arrives with its link as
    // raw HTML in `text`.
    std::function<void(DBGridCell& cell)> OnRenderCell;

    void FireFrom(const std::string& argument, const RenderedMeaning* shown) override;
    bool TakesInput() const noexcept override { return !fromStart_; }
    void ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) override;
    void ReturnToShown(const RenderedMeaning& shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    // The parts of a row link round its argument, the same for every row of a render.
    struct RowLink {
        std::string head;
        std::string tail;
    };

    // What one render showed, kept for the posts that come from it.
    struct Shown;
    // The data rows of one render: from `first` up to `end`, with the dataset's cursor on
    // `current`.
    struct RowSpan {
        std::size_t first;
        std::size_t end;
        std::size_t current;
    };

    void RenderTitles(RenderContext& context);
    void RenderCell(RenderContext& context, DBGridCell& cell, const DBGridColumn& column);
    static void AppendRowLink(std::string& out, const RowLink& link, std::size_t column, std::size_t shownRow,
                              std::string_view text);
    void RenderPlainRows(std::string& out, platform::data::Dataset& data, RowSpan rows,
                         const std::vector<std::optional<std::size_t>>& fieldIndex,
                         const std::vector<std::optional<std::size_t>>& linkIndex, const RowLink& rowLink,
                         Shown& shown);

    platform::data::Dataset* dataset_ = nullptr;
    std::vector<DBGridColumn> columns_;
    int rowLimit_ = 0;
    bool fromStart_ = false;
    bool showTitles_ = true;
    bool showIndicator_ = false;
    std::string currentRowColor_;
    std::string titleCss_;
    int cellPadding_ = 2;
    bool linksNameRows_ = false;
};

} // namespace platform::web
