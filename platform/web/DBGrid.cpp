#include "web/DBGrid.h"

#include "web/Form.h"
#include "web/HtmlAppender.h"
#include "web/HtmlEscape.h"
#include "web/Menu.h"
#include "web/ShownRow.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace platform::web {

// What one render of a grid showed: where its cursor stood, and the row behind each link.
struct DBGrid::Shown : ShownRow {
    // Kept for every link of the sixteen renders a page keeps, so it is kept small: the
    // columns and rows of a grid, and its values' bytes, are far fewer than 2^32.
    struct Link {
        std::uint32_t column = 0;
        std::uint32_t shownRow = 0;  // as posted: data rows count from 1
        std::uint64_t bookmark = 0;
        std::uint32_t valueStart = 0;  // the link's value in `values`
        std::uint32_t valueSize = 0;
    };
    std::vector<Link> links;
    std::string values;  // the links' values one after another: one block, not one per link

    void Add(std::size_t column, std::size_t shownRow, std::uint64_t bookmark, std::string_view value) {
        links.push_back({static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(shownRow), bookmark,
                         static_cast<std::uint32_t>(values.size()), static_cast<std::uint32_t>(value.size())});
        values += value;
    }
    std::string ValueOf(const Link& link) const { return values.substr(link.valueStart, link.valueSize); }
};

namespace {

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
    auto shown = std::make_shared<Shown>();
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
    fieldIndex.reserve(columns_.size());
    linkIndex.reserve(columns_.size());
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
    if (data != nullptr && first < end && !OnRenderCell)
        RenderPlainRows(out, *data, {first, end, current}, fieldIndex, linkIndex, rowLink, *shown);
    for (std::size_t row = first; row < end && OnRenderCell; ++row) {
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
                shown->Add(c, shownRow, data->BookmarkAt(row), values.AsString(*linkIndex[c]));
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

// The data rows as RenderCell writes them when no hook changes them, without building a cell:
// what is the same in every row (a column's cell opening, its links' first part) is made once.
void DBGrid::RenderPlainRows(std::string& out, platform::data::Dataset& data, RowSpan rows,
                             const std::vector<std::optional<std::size_t>>& fieldIndex,
                             const std::vector<std::optional<std::size_t>>& linkIndex, const RowLink& rowLink,
                             Shown& shown) {
    // Per column: the cell's opening, the same opening with the start of a row link, and
    // whether the column's cells are links.
    std::vector<std::string> cellOpening, linkOpening;
    std::vector<char> linkable;
    cellOpening.reserve(columns_.size());
    linkOpening.reserve(columns_.size());
    linkable.reserve(columns_.size());
    std::size_t linkedColumns = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        std::string opening = "<td";
        if (!columns_[c].width.empty()) {
            opening += " style=\"width:";
            AppendEscapedHtml(opening, SafeCssValue(columns_[c].width));
            opening += '"';
        }
        opening += '>';
        linkOpening.push_back(opening + rowLink.head + std::to_string(c) + ',');
        cellOpening.push_back(std::move(opening));
        linkable.push_back(linkIndex[c] && columns_[c].OnClick && RenderedEnabled());
        linkedColumns += linkable.back() ? 1 : 0;
    }
    const std::string currentRowStyle =
        currentRowColor_.empty() ? std::string()
                                 : " style=\"background-color:" + EscapeHtml(SafeCssValue(currentRowColor_)) + "\"";
    // The rows held once, as they stand now: another clone's change cannot move them mid-render.
    const platform::data::RowRange range = data.VisibleRows(rows.first, rows.end);
    shown.links.reserve(linkedColumns * range.Size());
    shown.values.reserve(linkedColumns * range.Size() * 8);  // room for short ids, grown for longer values
    std::string converted, linkConverted;  // dates, read as text
    HtmlAppender html(out);
    for (std::size_t index = 0; index < range.Size(); ++index) {
        const bool isCurrent = rows.first + index == rows.current;
        html.Put("<tr");
        if (isCurrent)
            html.Put(currentRowStyle);
        html.Put('>');
        if (showIndicator_)
            html.Put(isCurrent ? "<td>&#9658;</td>" : "<td>&nbsp;</td>");
        const std::size_t shownRow = index + 1;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const std::string_view text = fieldIndex[c] ? range.Text(index, *fieldIndex[c], converted) : std::string_view();
            if (linkable[c] && !text.empty()) {
                shown.Add(c, shownRow, range.Bookmark(index), range.Text(index, *linkIndex[c], linkConverted));
                html.Put(linkOpening[c]);
                html.PutNumber(shownRow);
                html.Put(rowLink.tail);
                html.PutEscaped(text);
                html.Put("</a></td>");
            } else {
                html.Put(cellOpening[c]);
                if (text.empty())
                    html.Put("&nbsp;");
                else
                    html.PutEscaped(text);
                html.Put("</td>");
            }
        }
        html.Put("</tr>");
    }
}

void DBGrid::ReadPostedValueFrom(const std::string*, const RenderedMeaning* shown) {
    // The page the post came from showed the rows from where its cursor stood.
    if (shown != nullptr)
        ReturnToShown(*shown);
}

void DBGrid::ReturnToShown(const RenderedMeaning& shown) {
    const auto* grid = dynamic_cast<const Shown*>(&shown);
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
    const auto* grid = dynamic_cast<const Shown*>(shown);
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
    const std::string value = grid->ValueOf(*link);
    // A row deleted (or filtered away, or a list built anew) since that render is gone.
    const bool there = dataset_ != nullptr && dataset_->Active() &&
                       (linksNameRows_ ? dataset_->Lookup(columns_[*column].linkField, value, columns_[*column].linkField).has_value()
                                       : dataset_->ShowsBookmark(link->bookmark));
    if (!there) {
        if (Form* form = OwningForm())
            form->NoteDroppedClick(kDroppedClickLine);
        return;
    }
    columns_[*column].OnClick(value);
}

} // namespace platform::web
