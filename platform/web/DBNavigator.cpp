/*
 * Draws one control per visible button and turns a click into an action on the dataset. Each
 * render keeps the row the dataset showed, and each enabled control posts its button's index.
 * FireFrom first puts the cursor back on that kept row. Fire then checks the index, the button's
 * visibility and CanAct again before running BeforeAction, Act and AfterAction in that order. When
 * the shown row cannot be restored, the click is dropped and noted on the owning form.
 */
#include "web/DBNavigator.h"

#include "web/Form.h"
#include "web/HtmlEscape.h"
#include "web/Menu.h"
#include "web/ShownRow.h"

namespace platform::web {

namespace {

// Both tables are indexed by NavButton's value, so their order must follow the enum's order.
const char* const kCaptions[kNavButtonCount] = {"|<", "<", ">", ">|", "+", "-", "Edit", "Post", "Cancel"};
const char* const kHints[kNavButtonCount] = {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel"};

} // namespace

DBNavigator::DBNavigator(std::string name) : Component(std::move(name)) {}

void DBNavigator::SetButtonVisible(NavButton button, bool visible) noexcept {
    looks_[static_cast<std::size_t>(button)].visible = visible;
}

void DBNavigator::SetConfirmation(NavButton button, std::string text) {
    looks_[static_cast<std::size_t>(button)].confirmation = std::move(text);
}

void DBNavigator::SetPictures(NavButton button, std::string enabledUrl, std::string disabledUrl) {
    auto& look = looks_[static_cast<std::size_t>(button)];
    look.enabledPicture = std::move(enabledUrl);
    look.disabledPicture = std::move(disabledUrl);
}

// With no dataset, or an inactive one, every button is refused. Otherwise only Post and Cancel can
// act outside Browse. For example, browsing RecNo 1 of 3 allows Next and Last but not First or
// Prior.
bool DBNavigator::CanAct(NavButton button) const {
    if (dataset_ == nullptr || !dataset_->Active())
        return false;
    auto& data = *dataset_;
    const bool browsing = data.CurrentState() == platform::data::Dataset::State::Browse;
    const int recNo = data.RecNo();
    const int count = data.RecordCount();
    switch (button) {
    case NavButton::First:
    case NavButton::Prior: return browsing && recNo > 1;
    case NavButton::Next:
    case NavButton::Last: return browsing && recNo < count;
    case NavButton::Insert: return browsing;
    case NavButton::Delete:
    case NavButton::Edit: return browsing && count > 0;
    case NavButton::Post:
    case NavButton::Cancel: return !browsing;
    }
    return false;
}

void DBNavigator::Act(NavButton button) {
    // Dereferences without a null check; Fire reaches this only after CanAct has returned true,
    // which needs a dataset.
    auto& data = *dataset_;
    switch (button) {
    case NavButton::First: data.First(); break;
    case NavButton::Prior: data.Prior(); break;
    case NavButton::Next: data.Next(); break;
    case NavButton::Last: data.Last(); break;
    case NavButton::Insert: data.Insert(); break;
    case NavButton::Delete: data.Delete(); break;
    case NavButton::Edit: data.Edit(); break;
    case NavButton::Post: data.Post(); break;
    case NavButton::Cancel: data.Cancel(); break;
    }
}

void DBNavigator::Fire(const std::string& argument) {
    const auto index = ParseIndex(argument);
    // Checking visibility and CanAct here as well means a post naming a hidden button, or one the
    // dataset's state now disables, does nothing.
    if (!index || *index >= kNavButtonCount || !looks_[*index].visible)
        return;
    const auto button = static_cast<NavButton>(*index);
    if (!CanAct(button))
        return;
    // An exception from BeforeAction propagates, so Act and AfterAction never run.
    if (BeforeAction)
        BeforeAction(button);
    Act(button);
    if (AfterAction)
        AfterAction(button);
}

void DBNavigator::FireFrom(const std::string& argument, const RenderedMeaning* shown) {
    const auto* row = dynamic_cast<const ShownRow*>(shown);
    if (row == nullptr || dataset_ == nullptr)
        return;
    if (!ReturnToShownRow(*dataset_, *row)) {
        if (Form* form = OwningForm())
            form->NoteDroppedClick(kDroppedClickLine);
        return;
    }
    Fire(argument);
}

void DBNavigator::RenderElement(RenderContext& context, Placement placement) {
    // Stores the currently shown row with this render, so a later post from it reaches FireFrom
    // with that row.
    context.KeepMeaning(*this, RowShownBy(dataset_));
    std::string& out = context.Out();
    out += "<span" + CommonAttributes(placement) + ">";
    for (std::size_t i = 0; i < kNavButtonCount; ++i) {
        const Look& look = looks_[i];
        if (!look.visible)
            continue;
        const bool enabled = RenderedEnabled() && CanAct(static_cast<NavButton>(i));
        std::string onclick;
        if (enabled) {
            if (!look.confirmation.empty())
                onclick = "if(!confirm('" + EscapeJsString(look.confirmation) + "'))return false;";
            onclick += RenderContext::PostCall(*this, std::to_string(i));
        }
        // A disabled picture gets no link around it, so clicking it posts nothing; with no picture
        // a plain button is drawn, carrying the disabled attribute instead.
        const std::string& picture = enabled ? look.enabledPicture : look.disabledPicture;
        if (!picture.empty()) {
            if (enabled)
                out += "<a href=\"#\" onclick=\"" + EscapeHtml(onclick) + "\">";
            out += "<img src=\"" + EscapeHtml(picture) + "\" alt=\"" + kHints[i] + "\" title=\"" +
                   kHints[i] + "\">";
            if (enabled)
                out += "</a>";
        } else {
            out += "<input type=\"button\" value=\"" + EscapeHtml(kCaptions[i]) + "\" title=\"" +
                   kHints[i] + "\"";
            out += enabled ? " onclick=\"" + EscapeHtml(onclick) + "\"" : std::string(" disabled");
            out += ">";
        }
    }
    out += "</span>";
}

} // namespace platform::web
