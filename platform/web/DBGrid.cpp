#include "web/DBGrid.h"

#include "web/HtmlEscape.h"
#include "web/Menu.h"
#include "web/ShownRow.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace platform::web {

namespace {

// What one render of a grid showed: where its cursor stood, and the row behind each link.
struct GridShown : ShownRow {
    struct Link {
        std::size_t column = 0;
        std::size_t shownRow = 0;  // as posted: data rows count from 1
        std::uint64_t bookmark = 0;
        std::string value;
    };
    std::vector<Link> links;
};

void AppendNumber(std::string& out, std::size_t number) {
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end);
}

} // namespace

// The link of a data cell: the row's position in this render as its event's argument, round
// the cell's escaped text.
void DBGrid::AppendRowLink(std::string& out, const RowLink& link, std::size_t column, std::size_t shownRow,
                           std::string_view text) {
    out += link.head;
    AppendNumber(out, column);
    out += ',';
    AppendNumber(out, shownRow);
    out += link.tail;
    AppendEscapedHtml(out, text);
    out += "</a>";
}

// A data cell as RenderCell writes it when no hook changed it, without building the cell.
void DBGrid::WriteDataCell(std::string& out, const DBGridColumn& column, std::string_view text,
                           const RowLink* link, std::size_t columnIndex, std::size_t shownRow) {
    out += "<td";
    if (!column.width.empty()) {
        out += " style=\"width:";
        AppendEscapedHtml(out, SafeCssValue(column.width));
        out += '"';
    }
    out += '>';
    if (link != nullptr)
        AppendRowLink(out, *link, columnIndex, shownRow, text);
    else if (text.empty())
        out += "&nbsp;";
    else
        AppendEscapedHtml(out, text);
    out += "</td>";
}

DBGridColumn& DBGrid::AddColumn(std::string title, std::string fieldName) {
    columns_.push_back({std::move(title), std::move(fieldName), {}, {}, {}, {}});
    return columns_.back();
}

void DBGrid::RenderCell(RenderContext& context, DBGridCell& cell, const DBGridColumn& column) {
    if (OnRenderCell)
        OnRenderCell(cell);
    std::string& out = context.Out();
    const char* tag = cell.row == 0 ? "th" : "td";
    out += '<';
    out += tag;
    const std::string& width = cell.width.empty() ? column.width : cell.width;
    if (!width.empty()) {
        out += " style=\"width:";
        AppendEscapedHtml(out, SafeCssValue(width));
        out += '"';
    }
    out += '>';
    if (cell.control != nullptr) {
        cell.control->Render(context, Placement::Inline);
    } else if (cell.rawHtml) {
        out += cell.text;
    } else if (cell.text.empty()) {
        out += "&nbsp;";
    } else {
        AppendEscapedHtml(out, cell.text);
    }
    out += "</";
    out += tag;
    out += '>';
}

void DBGrid::RenderTitles(RenderContext& context) {
    std::string& out = context.Out();
    out += titleCss_.empty() ? "<tr>" : "<tr class=\"" + EscapeHtml(titleCss_) + "\">";
    if (showIndicator_)
        out += "<th>&nbsp;</th>";
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        DBGridCell cell;
        cell.row = 0;
        cell.column = static_cast<int>(c);
        cell.value = [](std::string_view) { return std::string(); };
        const bool clickable = columns_[c].OnTitleClick && RenderedEnabled();
        if (clickable) {
            cell.rawHtml = true;
            cell.text = "<a href=\"#\" onclick=\"" +
                        EscapeHtml(RenderContext::PostCall(*this, "t" + std::to_string(c))) + "\">" +
                        EscapeHtml(columns_[c].title) + "</a>";
        } else {
            cell.text = columns_[c].title;
        }
        RenderCell(context, cell, columns_[c]);
    }
    out += "</tr>";
}

void DBGrid::RenderElement(RenderContext& context, Placement placement) {
    auto shown = std::make_shared<GridShown>();
    if (auto row = RowShownBy(dataset_))
        static_cast<ShownRow&>(*shown) = *row;
    std::string& out = context.Out();
    out += "<table cellspacing=\"0\" cellpadding=\"" + std::to_string(cellPadding_) +
           "\" border=\"1\" rules=\"all\"" + CommonAttributes(placement) + ">";
    if (showTitles_)
        RenderTitles(context);
    auto* data = dataset_ != nullptr && dataset_->Active() ? dataset_ : nullptr;
    const std::size_t count = data != nullptr ? static_cast<std::size_t>(data->RecordCount()) : 0;
    const std::size_t current = data != nullptr && count > 0 ? data->RecNo() - 1 : 0;
    const std::size_t first = fromStart_ ? 0 : current;
    const std::size_t end = rowLimit_ > 0 ? std::min(count, first + rowLimit_) : count;

    std::vector<std::optional<std::size_t>> fieldIndex, linkIndex;
    for (const auto& column : columns_) {
        fieldIndex.push_back(data ? data->FieldIndex(column.fieldName) : std::nullopt);
        linkIndex.push_back(data && !column.linkField.empty() ? data->FieldIndex(column.linkField)
                                                              : std::nullopt);
    }
    // Every link of the grid starts the same way; build that once.
    const std::string marker = "HVARGUMENT";
    const std::string link = "<a href=\"#\" onclick=\"" +
                             EscapeHtml(RenderContext::PostCall(*this, marker)) + "\">";
    const auto argumentAt = link.find(marker);
    const RowLink rowLink{link.substr(0, argumentAt), link.substr(argumentAt + marker.size())};
    for (std::size_t row = first; row < end; ++row) {
        // One reference per row: the rows are shared by every session's clone.
        const platform::data::RowRef values = data->VisibleRow(row);
        const bool isCurrent = row == current;
        out += "<tr";
        if (isCurrent && !currentRowColor_.empty())
            out += " style=\"background-color:" + EscapeHtml(SafeCssValue(currentRowColor_)) + "\"";
        out += ">";
        if (showIndicator_)
            out += isCurrent ? "<td>&#9658;</td>" : "<td>&nbsp;</td>";
        const std::size_t shownRow = row - first + 1;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            std::string text = fieldIndex[c] ? values.AsString(*fieldIndex[c]) : std::string();
            const bool linked = linkIndex[c] && columns_[c].OnClick && RenderedEnabled() && !text.empty();
            if (linked)
                shown->links.push_back({c, shownRow, data->BookmarkAt(row), values.AsString(*linkIndex[c])});
            if (!OnRenderCell) {
                WriteDataCell(out, columns_[c], text, linked ? &rowLink : nullptr, c, shownRow);
                continue;
            }
            DBGridCell cell;
            cell.row = static_cast<int>(shownRow);
            cell.column = static_cast<int>(c);
            cell.value = [data, &values](std::string_view field) {
                const auto index = data->FieldIndex(field);
                return index ? values.AsString(*index) : std::string();
            };
            cell.text = std::move(text);
            if (linked) {
                std::string anchor;
                AppendRowLink(anchor, rowLink, c, shownRow, cell.text);
                cell.text = std::move(anchor);
                cell.rawHtml = true;
            }
            RenderCell(context, cell, columns_[c]);
        }
        out += "</tr>";
    }
    out += "</table>";
    context.KeepMeaning(*this, std::move(shown));
}

void DBGrid::ReadPostedValueFrom(const std::string*, const RenderedMeaning* shown) {
    // The page the post came from showed the rows from where its cursor stood.
    if (shown != nullptr)
        ReturnToShown(*shown);
}

void DBGrid::ReturnToShown(const RenderedMeaning& shown) {
    const auto* grid = dynamic_cast<const GridShown*>(&shown);
    if (grid != nullptr && dataset_ != nullptr && !fromStart_)
        ReturnToShownRow(*dataset_, *grid);
}

void DBGrid::FireFrom(const std::string& argument, const RenderedMeaning* shown) {
    if (!argument.empty() && argument[0] == 't') {
        const auto column = ParseIndex(argument.substr(1));
        if (column && *column < columns_.size() && columns_[*column].OnTitleClick)
            columns_[*column].OnTitleClick(columns_[*column]);
        return;
    }
    const auto* grid = dynamic_cast<const GridShown*>(shown);
    const auto comma = argument.find(',');
    if (grid == nullptr || comma == std::string::npos)
        return;
    const auto column = ParseIndex(argument.substr(0, comma));
    const auto row = ParseIndex(argument.substr(comma + 1));
    if (!column || !row)
        return;
    const auto link = std::find_if(grid->links.begin(), grid->links.end(), [&](const auto& entry) {
        return entry.column == *column && entry.shownRow == *row;
    });
    if (link == grid->links.end() || *column >= columns_.size() || !columns_[*column].OnClick)
        return;
    // A row deleted (or filtered away, or a list built anew) since that render is gone.
    if (dataset_ == nullptr || !dataset_->Active() || !dataset_->ShowsBookmark(link->bookmark))
        return;
    const std::string value = link->value;
    columns_[*column].OnClick(value);
}

} // namespace platform::web
