#include "web/Menu.h"

#include "web/HtmlEscape.h"

#include <charconv>

namespace platform::web {

std::optional<std::size_t> ParseIndex(const std::string& argument) {
    std::size_t index = 0;
    const char* end = argument.data() + argument.size();
    auto [ptr, error] = std::from_chars(argument.data(), end, index);
    if (argument.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return index;
}

MenuItem::MenuItem(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

MenuItem& MenuItem::Add(std::string name, std::string caption) {
    items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
    MenuItem& added = *items_.back();
    added.ids_ = ids_;
    added.id_ = (*ids_)++;
    return added;
}

MenuItem* MenuItem::FindId(std::uint64_t id) noexcept {
    for (auto& item : items_) {
        if (item->id_ == id)
            return item.get();
        if (auto* found = item->FindId(id))
            return found;
    }
    return nullptr;
}

MenuItem* MenuItem::Find(std::string_view name) noexcept {
    for (auto& item : items_) {
        if (item->Name() == name)
            return item.get();
        if (auto* found = item->Find(name))
            return found;
    }
    return nullptr;
}

struct Menu::Shown : RenderedMeaning {
    std::vector<std::uint64_t> clickable;
};

Menu::Menu(std::string name) : Component(std::move(name)), root_("", "") {}

std::string Menu::ClassAttributes(const ItemClasses& classes) {
    std::string attributes;
    if (!classes.normal.empty())
        attributes += " class=\"" + EscapeHtml(classes.normal) + "\"";
    if (!classes.selected.empty()) {
        attributes += " data-hv-item=\"" + EscapeHtml(classes.normal) + "\" data-hv-sel=\"" +
                      EscapeHtml(classes.selected) + "\"";
    }
    return attributes;
}

void Menu::RenderItems(std::string& out, const MenuItem& parent, int depth, Shown& record) {
    out += depth == 0 ? "<ul class=\"hvMenuBar\">" : "<ul class=\"hvSubMenu\">";
    const ItemClasses& classes = depth == 0 ? itemCss_ : subItemCss_;
    const std::string cssAttribute = ClassAttributes(classes);
    // The pointer marks an item of a selected class, and opens an item's drop-down for
    // browsers whose style sheets know no :hover on list items.
    const char* pointed = "<li onmouseenter=\"hvSel(this,true)\" onmouseleave=\"hvSel(this,false)\">";
    for (const auto& item : parent.Items()) {
        if (!item->Visible())
            continue;
        const bool opens = !item->Items().empty() && item->Enabled();
        out += item->Caption() == "-" || (classes.selected.empty() && !opens) ? "<li>" : pointed;
        if (item->Caption() == "-") {
            out += "<hr></li>";
            continue;
        }
        const bool clickable = RenderedEnabled() && item->Enabled() && item->Items().empty();
        if (clickable) {
            const std::string index = std::to_string(record.clickable.size());
            record.clickable.push_back(item->Id());
            out += "<a href=\"#\"" + cssAttribute + " onclick=\"" +
                   EscapeHtml(RenderContext::PostCall(*this, index)) + "\">";
        } else {
            out += "<span" + cssAttribute + (item->Enabled() ? "" : " style=\"color:silver\"") + ">";
        }
        out += EscapeHtml(item->Caption());
        out += clickable ? "</a>" : "</span>";
        if (!item->Items().empty() && item->Enabled())
            RenderItems(out, *item, depth + 1, record);
        out += "</li>";
    }
    out += "</ul>";
}

void Menu::RenderElement(RenderContext& context, Placement placement) {
    auto record = std::make_shared<Shown>();
    std::string& out = context.Out();
    out += "<div" + CommonAttributes(placement) + "><div class=\"hvMenu\">";
    RenderItems(out, root_, 0, *record);
    out += "</div></div>";
    context.KeepMeaning(*this, std::move(record));
}

MenuItem* Menu::ShownItem(const std::string& argument, const RenderedMeaning* shown) const {
    const auto* record = dynamic_cast<const Shown*>(shown);
    const auto index = ParseIndex(argument);
    if (record == nullptr || !index || *index >= record->clickable.size())
        return nullptr;
    return root_.FindId(record->clickable[*index]);
}

bool Menu::StaysOnWorkersFrom(const std::string& argument, const RenderedMeaning* shown) const {
    const MenuItem* item = ShownItem(argument, shown);
    return Component::StaysOnWorkers(argument) || (item != nullptr && item->StaysOnWorkers());
}

void Menu::FireFrom(const std::string& argument, const RenderedMeaning* shown) {
    MenuItem* item = ShownItem(argument, shown);
    // An item hidden or disabled since is no longer offered.
    if (item != nullptr && item->Visible() && item->Enabled() && item->OnClick)
        item->OnClick(*item);
}

} // namespace platform::web
