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
    return *items_.back();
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

void Menu::RenderItems(std::string& out, const MenuItem& parent, int depth) {
    out += depth == 0 ? "<ul class=\"hvMenuBar\">" : "<ul class=\"hvSubMenu\">";
    const ItemClasses& classes = depth == 0 ? itemCss_ : subItemCss_;
    const std::string cssAttribute = ClassAttributes(classes);
    const char* listItem = classes.selected.empty()
                               ? "<li>"
                               : "<li onmouseenter=\"hvSel(this,true)\" onmouseleave=\"hvSel(this,false)\">";
    for (const auto& item : parent.Items()) {
        if (!item->Visible())
            continue;
        out += item->Caption() == "-" ? "<li>" : listItem;
        if (item->Caption() == "-") {
            out += "<hr></li>";
            continue;
        }
        const bool clickable = RenderedEnabled() && item->Enabled() && item->Items().empty();
        if (clickable) {
            const std::string index = std::to_string(rendered_.size());
            rendered_.push_back(item.get());
            out += "<a href=\"#\"" + cssAttribute + " onclick=\"" +
                   EscapeHtml(RenderContext::PostCall(*this, index)) + "\">";
        } else {
            out += "<span" + cssAttribute + (item->Enabled() ? "" : " style=\"color:silver\"") + ">";
        }
        out += EscapeHtml(item->Caption());
        out += clickable ? "</a>" : "</span>";
        if (!item->Items().empty() && item->Enabled())
            RenderItems(out, *item, depth + 1);
        out += "</li>";
    }
    out += "</ul>";
}

void Menu::RenderElement(RenderContext& context, Placement placement) {
    rendered_.clear();
    std::string& out = context.Out();
    out += "<div" + CommonAttributes(placement) + "><div class=\"hvMenu\">";
    RenderItems(out, root_, 0);
    out += "</div></div>";
}

bool Menu::StaysOnWorkers(const std::string& argument) const {
    const auto index = ParseIndex(argument);
    return Component::StaysOnWorkers(argument) ||
           (index && *index < rendered_.size() && rendered_[*index]->StaysOnWorkers());
}

void Menu::Fire(const std::string& argument) {
    const auto index = ParseIndex(argument);
    if (!index || *index >= rendered_.size())
        return;
    MenuItem& item = *rendered_[*index];
    if (item.OnClick)
        item.OnClick(item);
}

} // namespace platform::web
