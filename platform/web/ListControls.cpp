#include "web/ListControls.h"

#include "web/HtmlEscape.h"

#include <charconv>

namespace platform::web {

void ListControl::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (itemIndex_ >= static_cast<int>(items_.size()))
        itemIndex_ = -1;
}

void ListControl::ClearItems() noexcept {
    items_.clear();
    itemIndex_ = -1;
}

void ListControl::SetItemIndex(int index) noexcept {
    itemIndex_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
}

std::string ListControl::SelectedText() const {
    return itemIndex_ < 0 ? std::string() : items_[itemIndex_];
}

void ListControl::ReadPostedValue(const std::string* value) {
    if (value == nullptr)
        return;
    int index = 0;
    const char* end = value->data() + value->size();
    auto [ptr, error] = std::from_chars(value->data(), end, index);
    if (error != std::errc() || ptr != end || index < -1 ||
        index >= static_cast<int>(items_.size()))
        return;
    itemIndex_ = index;
}

void ListControl::Fire(const std::string&) {
    if (OnChange)
        OnChange(*this);
}

void ListControl::RenderSelect(RenderContext& context, Placement placement, int size,
                               const std::string* noSelectionText) {
    std::string& out = context.Out();
    out += "<select name=\"" + EscapeHtml(Path()) + "\"";
    if (size > 0)
        out += " size=\"" + std::to_string(size) + "\"";
    if (!RenderedEnabled())
        out += " disabled";
    else if (OnChange)
        out += " onchange=\"" + EscapeHtml(RenderContext::PostCall(*this, "", false)) + "\"";
    out += CommonAttributes(placement) + ">";
    if (noSelectionText != nullptr) {
        out += "<option value=\"-1\"";
        if (itemIndex_ < 0)
            out += " selected";
        out += ">" + EscapeHtml(*noSelectionText) + "</option>";
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        out += "<option value=\"" + std::to_string(i) + "\"";
        if (static_cast<int>(i) == itemIndex_)
            out += " selected";
        out += ">" + EscapeHtml(items_[i]) + "</option>";
    }
    out += "</select>";
}

void ComboBox::RenderElement(RenderContext& context, Placement placement) {
    const bool offerNone = ItemIndex() < 0 || !requireSelection_;
    RenderSelect(context, placement, 0, offerNone ? &noSelectionText_ : nullptr);
}

void ListBox::RenderElement(RenderContext& context, Placement placement) {
    const int rows = Height() > 0 ? std::max(2, Height() / 18) : 4;
    RenderSelect(context, placement, rows, nullptr);
}

} // namespace platform::web
