#pragma once
// A table of cells filled by page code: text (escaped), a picture, raw HTML (by explicit
// choice) or a component shown in the cell. With a cell-click handler, text and picture cells
// post "row,column". A cell that names what it shows (its value, e.g. a record's key) is
// clicked only while the grid still shows that value, in that cell or another: a click from an
// older render (another tab's page) never acts on what a newer one put in its place.

#include "web/Component.h"

#include <functional>
#include <vector>

namespace platform::web {

struct GridCell {
    std::string text;
    bool rawHtml = false;
    bool header = false;
    std::string width;             // a CSS width such as "80%"; empty for the default
    std::string pictureUrl;        // shown as a picture, with the text as its alternative text
    Component* control = nullptr;  // shown instead of the text; owned by a container
    std::string value;             // what the cell stands for; empty when its place says it all
};

class Grid : public Component {
public:
    using Component::Component;
    ~Grid() override;

    int RowCount() const noexcept { return static_cast<int>(cells_.size()); }
    int ColumnCount() const noexcept { return columns_; }
    // Rows added or dropped at the end; new cells are empty. Dropped cells release their controls.
    void SetRowCount(int rows);
    void SetColumnCount(int columns);

    // The cell at (row, column); throws std::out_of_range outside the grid.
    GridCell& Cell(int row, int column);
    void SetCellText(int row, int column, std::string text);
    // Shows `control` (owned elsewhere, e.g. by a region) in the cell; null clears it. A
    // control freed while shown leaves its cell empty.
    void SetCellControl(int row, int column, Component* control);

    void SetCellPadding(int pixels) noexcept { cellPadding_ = pixels; }
    void SetShowLines(bool lines) noexcept { lines_ = lines; }

    std::function<void(int row, int column)> OnCellClick;

    void Fire(const std::string& argument) override;
    void FireFrom(const std::string& argument, const RenderedMeaning* shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;
    void ForgetHosted(Component& hosted) noexcept override;

private:
    void ReleaseRow(std::vector<GridCell>& row) noexcept;

    std::vector<std::vector<GridCell>> cells_;
    int columns_ = 0;
    int cellPadding_ = 1;
    bool lines_ = true;
};

} // namespace platform::web
