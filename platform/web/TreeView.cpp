/*
 * Renders the tree as nested lists and ties each post-back to the render that produced it. Each
 * render numbers the clickable items and the branches in page order and stores their item ids in a
 * Shown record kept by the RenderContext, so the page posts only small indexes. On post-back,
 * ReadPostedValueFrom and FireFrom map those indexes back to ids through the record and look the
 * items up with FindId, so an item removed since the render is skipped. Ids come from one counter
 * owned by the invisible root and shared through ids_, so they are never reused.
 */
#include "web/TreeView.h"

#include "web/HtmlEscape.h"
#include "web/Menu.h"

#include <functional>

namespace platform::web {

// The page posts indexes into these vectors; the values are TreeItem ids.
struct TreeView::Shown : RenderedMeaning {
    std::vector<std::uint64_t> clickable;  // by posted index
    std::vector<std::uint64_t> branches;   // the items with children, in page order
};

TreeItem::TreeItem(std::string name, std::string caption, TreeItem* parent, bool isRoot)
    : name_(std::move(name)), caption_(std::move(caption)), parent_(parent), isRoot_(isRoot) {}

// Children copy the root's counter pointer, so numbering runs across the whole tree. For example,
// with the counter at 1, adding A and then B under A gives ids 1 and 2 and leaves the counter at
// 3.
TreeItem& TreeItem::Add(std::string name, std::string caption) {
    // The invisible root is no item's parent as far as page code can tell.
    TreeItem* parent = isRoot_ ? nullptr : this;
    items_.push_back(std::make_unique<TreeItem>(std::move(name), std::move(caption), parent));
    TreeItem& added = *items_.back();
    added.ids_ = ids_;
    added.id_ = (*ids_)++;
    return added;
}

// Depth-first, each child before its own subtree. The item it is called on is never compared, so
// the root cannot be returned.
TreeItem* TreeItem::FindId(std::uint64_t id) noexcept {
    for (const auto& item : items_) {
        if (item->id_ == id)
            return item.get();
        if (auto* found = item->FindId(id))
            return found;
    }
    return nullptr;
}

TreeView::TreeView(std::string name) : Component(std::move(name)), root_("", "", nullptr, true) {}

// Depth-first in page order, so with duplicate names the first one shown wins.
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

// Collapsed branches are still written out, hidden, so the browser can open them without a
// post-back.
void TreeView::RenderItems(std::string& out, const TreeItem& parent, bool shown, Shown& record) {
    out += shown ? "<ul class=\"hvTree\">" : "<ul class=\"hvTree\" style=\"display:none\">";
    for (const auto& item : parent.Items()) {
        out += "<li>";
        if (!item->Items().empty()) {
            // The index is taken before the push, so data-hv equals the branch's place among
            // branches in page order.
            out += "<span class=\"hvToggle\" data-hv=\"" + std::to_string(record.branches.size()) +
                   "\" onclick=\"hvToggle(this)\">";
            record.branches.push_back(item->Id());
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
        // A disabled tree shows plain text and records no clickable items, so no click can be
        // fired for them.
        if (RenderedEnabled()) {
            const std::string index = std::to_string(record.clickable.size());
            record.clickable.push_back(item->Id());
            out += "<a href=\"#\"" + attributes + " onclick=\"" +
                   EscapeHtml(RenderContext::PostCall(*this, index)) + "\">" +
                   EscapeHtml(item->Caption()) + "</a>";
        } else {
            out += "<span" + attributes + ">" + EscapeHtml(item->Caption()) + "</span>";
        }
        if (!item->Items().empty())
            RenderItems(out, *item, item->Expanded(), record);
        out += "</li>";
    }
    out += "</ul>";
}

void TreeView::RenderElement(RenderContext& context, Placement placement) {
    auto record = std::make_shared<Shown>();
    std::string& out = context.Out();
    out += "<div" + CommonAttributes(placement) + ">";
    RenderItems(out, root_, true, *record);
    // The open branches' places among the branches, kept up to date by the page script's toggle.
    std::string open;
    // For example, three branches with the first and third expanded give the value "0,2".
    for (std::size_t i = 0; i < record->branches.size(); ++i) {
        const TreeItem* branch = root_.FindId(record->branches[i]);
        if (branch != nullptr && branch->Expanded())
            open += (open.empty() ? "" : ",") + std::to_string(i);
    }
    out += "<input type=\"hidden\" class=\"hvTreeState\" name=\"" + EscapeHtml(Path()) + "\" value=\"" +
           open + "\"></div>";
    context.KeepMeaning(*this, std::move(record));
}

// Every recorded branch is set from the posted list: listed ones open, all others close. Nothing
// changes when no value was posted or the record is not a tree's.
void TreeView::ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) {
    const auto* record = dynamic_cast<const Shown*>(shown);
    if (value == nullptr || record == nullptr)
        return;
    std::vector<bool> open(record->branches.size(), false);
    std::string_view rest(*value);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        // Unparseable or out-of-range entries are skipped; with three branches, "1,x,9" opens only
        // branch 1.
        const auto index = ParseIndex(std::string(rest.substr(0, comma)));
        if (index && *index < open.size())
            open[*index] = true;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (std::size_t i = 0; i < record->branches.size(); ++i) {
        // Branches removed since the render are not found and are left out.
        if (TreeItem* branch = root_.FindId(record->branches[i]))
            branch->SetExpanded(open[i]);
    }
}

// The argument is the clickable index written by RenderItems. A missing record, a bad number or an
// index past the list is ignored.
void TreeView::FireFrom(const std::string& argument, const RenderedMeaning* shown) {
    const auto* record = dynamic_cast<const Shown*>(shown);
    const auto index = ParseIndex(argument);
    if (record == nullptr || !index || *index >= record->clickable.size())
        return;
    // Removed since that render: nothing to act on.
    TreeItem* item = root_.FindId(record->clickable[*index]);
    if (item == nullptr)
        return;
    if (OnTreeItemClick)
        OnTreeItemClick(*item);
    if (item->OnClick)
        item->OnClick(*item);
}

} // namespace platform::web
