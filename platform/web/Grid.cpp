/*
 * Renders the grid as an HTML table and maps cell clicks back onto what it shows now. Each render
 * keeps a GridValues of the clickable cells that name a value, keyed by "row,column". FireFrom
 * gets it back with the post, finds where that value stands now and hands that place to Fire,
 * which checks it and calls OnCellClick. A cell's control is hosted by the grid until it is
 * replaced, its row or column is dropped or the grid is destroyed.
 */
#include "web/Grid.h"

#include "web/Form.h"
#include "web/HtmlEscape.h"
#include "web/ShownRow.h"
#include "web/Menu.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace platform::web {

namespace {

// The values of the clickable cells one render showed, by the argument they post.
struct GridValues : RenderedMeaning {
    // Only cells with a non-empty value are entered; cells that name nothing are found by their
    // place.
    std::map<std::string, std::string> byCell;
};

} // namespace

Grid::~Grid() {
    for (auto& row : cells_)
        ReleaseRow(row);
}

void Grid::ReleaseRow(std::vector<GridCell>& row) noexcept {
    for (auto& cell : row) {
        if (cell.control != nullptr)
            cell.control->SetHost(nullptr);
        cell.control = nullptr;
    }
}

// Clears the pointer only, without SetHost, in every cell showing `hosted`, since one control may
// be set in several cells.
void Grid::ForgetHosted(Component& hosted) noexcept {
    for (auto& row : cells_) {
        for (auto& cell : row) {
            if (cell.control == &hosted)
                cell.control = nullptr;
        }
    }
}

// Negative counts act as 0. Going from 3 rows to 1 releases the controls of rows 2 and then 1;
// added rows get columns_ empty cells each.
void Grid::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    while (static_cast<int>(cells_.size()) > rows) {
        ReleaseRow(cells_.back());
        cells_.pop_back();
    }
    while (static_cast<int>(cells_.size()) < rows)
        cells_.emplace_back(columns_);
}

// columns_ is set first so rows added later get the new width; cells past it release their
// controls before resize drops them.
void Grid::SetColumnCount(int columns) {
    columns_ = std::max(columns, 0);
    for (auto& row : cells_) {
        for (std::size_t c = columns_; c < row.size(); ++c) {
            if (row[c].control != nullptr)
                row[c].control->SetHost(nullptr);
        }
        row.resize(columns_);
    }
}

GridCell& Grid::Cell(int row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= columns_)
        throw std::out_of_range("grid cell " + std::to_string(row) + "," + std::to_string(column));
    return cells_[row][column];
}

void Grid::SetCellText(int row, int column, std::string text) {
    Cell(row, column).text = std::move(text);
}

void Grid::SetCellControl(int row, int column, Component* control) {
    GridCell& cell = Cell(row, column);
    if (cell.control != nullptr)
        cell.control->SetHost(nullptr);
    cell.control = control;
    if (control != nullptr)
        control->SetHost(this);
}

void Grid::RenderElement(RenderContext& context, Placement placement) {
    auto values = std::make_shared<GridValues>();
    std::string& out = context.Out();
    out += "<table cellspacing=\"0\" cellpadding=\"" + std::to_string(cellPadding_) + "\"";
    if (lines_)
        out += " border=\"1\" rules=\"all\"";
    out += CommonAttributes(placement) + ">";
    for (int r = 0; r < RowCount(); ++r) {
        out += "<tr>";
        for (int c = 0; c < columns_; ++c) {
            const GridCell& cell = cells_[r][c];
            const char* tag = cell.header ? "th" : "td";
            out += std::string("<") + tag;
            if (!cell.width.empty())
                out += " style=\"width:" + EscapeHtml(SafeCssValue(cell.width)) + "\"";
            out += ">";
            // A control takes precedence over raw HTML, which goes out unescaped, and over text or
            // a picture.
            if (cell.control != nullptr) {
                cell.control->Render(context, Placement::Inline);
            } else if (cell.rawHtml) {
                out += cell.text;
            } else {
                const std::string content =
                    cell.pictureUrl.empty()
                        ? EscapeHtml(cell.text)
                        : "<img src=\"" + EscapeHtml(cell.pictureUrl) + "\" alt=\"" +
                              EscapeHtml(cell.text) + "\">";
                // Only text and picture cells outside headers become links, and only while a
                // handler is set and the render shows the grid enabled; the cell at row 2, column
                // 0 posts "2,0".
                if (OnCellClick && !cell.header && RenderedEnabled()) {
                    const std::string where = std::to_string(r) + "," + std::to_string(c);
                    if (!cell.value.empty())
                        values->byCell.emplace(where, cell.value);
                    out += "<a href=\"#\" onclick=\"" +
                           EscapeHtml(RenderContext::PostCall(*this, where)) + "\">" + content +
                           "</a>";
                } else {
                    out += content.empty() ? "&nbsp;" : content;
                }
            }
            out += std::string("</") + tag + ">";
        }
        out += "</tr>";
    }
    out += "</table>";
    // Kept even when empty, since FireFrom fires nothing without a GridValues.
    context.KeepMeaning(*this, std::move(values));
}

void Grid::FireFrom(const std::string& argument, const RenderedMeaning* shown) {
    const auto* values = dynamic_cast<const GridValues*>(shown);
    if (values == nullptr)
        return;
    const auto found = values->byCell.find(argument);
    if (found == values->byCell.end()) {
        // A cell that named nothing: its place is what was clicked, while it names nothing still.
        const auto comma = argument.find(',');
        const auto row = ParseIndex(argument.substr(0, comma == std::string::npos ? 0 : comma));
        const auto column = ParseIndex(comma == std::string::npos ? std::string() : argument.substr(comma + 1));
        if (row && column && static_cast<int>(*row) < RowCount() && static_cast<int>(*column) < columns_ &&
            cells_[*row][*column].value.empty())
            Fire(argument);
        return;
    }
    // The cell showing that value now, wherever it stands; nothing when none does.
    for (int r = 0; r < RowCount(); ++r) {
        // Rows are scanned in order and the first match wins: if rows shifted so the value shown
        // at "3,1" now stands at "2,1", Fire gets "2,1".
        for (int c = 0; c < columns_; ++c) {
            if (cells_[r][c].value == found->second) {
                Fire(std::to_string(r) + "," + std::to_string(c));
                return;
            }
        }
    }
    // The value is shown nowhere any more, so the click is dropped and the page's next render says
    // so.
    if (Form* form = OwningForm())
        form->NoteDroppedClick(kDroppedClickLine);
}

// Checks the argument again: it must hold a comma, fall inside the grid and name a plain text or
// picture cell; anything else is ignored without error.
void Grid::Fire(const std::string& argument) {
    const auto comma = argument.find(',');
    if (comma == std::string::npos || !OnCellClick)
        return;
    const auto row = ParseIndex(argument.substr(0, comma));
    const auto column = ParseIndex(argument.substr(comma + 1));
    if (!row || !column || static_cast<int>(*row) >= RowCount() ||
        static_cast<int>(*column) >= columns_)
        return;
    const GridCell& cell = cells_[*row][*column];
    if (cell.header || cell.rawHtml || cell.control != nullptr)
        return;
    OnCellClick(static_cast<int>(*row), static_cast<int>(*column));
}

} // namespace platform::web
