#include "web/TreeView.h"

#include "web/HtmlEscape.h"
#include "web/Menu.h"

#include <functional>

namespace platform::web {

TreeItem::TreeItem(std::string name, std::string caption, TreeItem* parent, bool isRoot)
    : name_(std::move(name)), caption_(std::move(caption)), parent_(parent), isRoot_(isRoot) {}

TreeItem& TreeItem::Add(std::string name, std::string caption) {
    // The invisible root is no item's parent as far as page code can tell.
    TreeItem* parent = isRoot_ ? nullptr : this;
    items_.push_back(std::make_unique<TreeItem>(std::move(name), std::move(caption), parent));
    return *items_.back();
}

TreeView::TreeView(std::string name) : Component(std::move(name)), root_("", "", nullptr, true) {}

TreeItem* TreeView::Find(std::string_view name) noexcept {
    std::function<TreeItem*(const TreeItem&)> search = [&](const TreeItem& parent) -> TreeItem* {
        for (const auto& item : parent.Items()) {
            if (item->Name() == name)
                return item.get();
            if (auto* found = search(*item))
                return found;
        }
        return nullptr;
    };
    return search(root_);
}

void TreeView::RenderItems(std::string& out, const TreeItem& parent, bool shown) {
    out += shown ? "<ul class=\"hvTree\">" : "<ul class=\"hvTree\" style=\"display:none\">";
    for (const auto& item : parent.Items()) {
        out += "<li>";
        if (!item->Items().empty()) {
            out += "<span class=\"hvToggle\" data-hv=\"" + std::to_string(branches_.size()) +
                   "\" onclick=\"hvToggle(this)\">";
            branches_.push_back(item.get());
            out += item->Expanded() ? "-" : "+";
            out += "</span>";
        }
        if (!item->PictureUrl().empty())
            out += "<img src=\"" + EscapeHtml(item->PictureUrl()) + "\" alt=\"\">";
        std::string attributes;
        if (!item->CssClass().empty())
            attributes += " class=\"" + EscapeHtml(item->CssClass()) + "\"";
        if (!item->Hint().empty())
            attributes += " title=\"" + EscapeHtml(item->Hint()) + "\"";
        if (RenderedEnabled()) {
            const std::string index = std::to_string(rendered_.size());
            rendered_.push_back(item.get());
            out += "<a href=\"#\"" + attributes + " onclick=\"" +
                   EscapeHtml(RenderContext::PostCall(*this, index)) + "\">" +
                   EscapeHtml(item->Caption()) + "</a>";
        } else {
            out += "<span" + attributes + ">" + EscapeHtml(item->Caption()) + "</span>";
        }
        if (!item->Items().empty())
            RenderItems(out, *item, item->Expanded());
        out += "</li>";
    }
    out += "</ul>";
}

void TreeView::RenderElement(RenderContext& context, Placement placement) {
    rendered_.clear();
    branches_.clear();
    std::string& out = context.Out();
    out += "<div" + CommonAttributes(placement) + ">";
    RenderItems(out, root_, true);
    // The open branches' places among branches_, kept up to date by the page script's toggle.
    std::string open;
    for (std::size_t i = 0; i < branches_.size(); ++i) {
        if (branches_[i]->Expanded())
            open += (open.empty() ? "" : ",") + std::to_string(i);
    }
    out += "<input type=\"hidden\" class=\"hvTreeState\" name=\"" + EscapeHtml(Path()) + "\" value=\"" +
           open + "\"></div>";
}

void TreeView::ReadPostedValue(const std::string* value) {
    if (value == nullptr)
        return;
    std::vector<bool> open(branches_.size(), false);
    std::string_view rest(*value);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const auto index = ParseIndex(std::string(rest.substr(0, comma)));
        if (index && *index < open.size())
            open[*index] = true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (std::size_t i = 0; i < branches_.size(); ++i)
        branches_[i]->SetExpanded(open[i]);
}

void TreeView::Fire(const std::string& argument) {
    const auto index = ParseIndex(argument);
    if (!index || *index >= rendered_.size())
        return;
    TreeItem& item = *rendered_[*index];
    if (OnTreeItemClick)
        OnTreeItemClick(item);
    if (item.OnClick)
        item.OnClick(item);
}

} // namespace platform::web
