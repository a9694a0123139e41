#include "web/DBControls.h"

#include "web/Form.h"
#include "web/Menu.h"
#include "web/ShownRow.h"

namespace platform::web {

using platform::data::Dataset;

std::string CurrentFieldText(Dataset* dataset, const std::string& field) {
    if (dataset == nullptr || !dataset->Active() || !dataset->FieldIndex(field))
        return {};
    if (dataset->CurrentState() == Dataset::State::Browse && dataset->RecordCount() == 0)
        return {};
    return dataset->FieldByName(field).AsString();
}

void StoreFieldText(Dataset& dataset, const std::string& field, const std::string& text) {
    if (dataset.CurrentState() == Dataset::State::Browse)
        dataset.Edit();
    dataset.FieldByName(field).SetString(text);
}

void DBEdit::Bind(Dataset* dataset, std::string fieldName) {
    dataset_ = dataset;
    fieldName_ = std::move(fieldName);
}

void DBEdit::ReadPostedValue(const std::string* value) {
    if (value == nullptr || dataset_ == nullptr || !dataset_->Active())
        return;
    if (*value != CurrentFieldText(dataset_, fieldName_))
        StoreFieldText(*dataset_, fieldName_, *value);
}

namespace {

// Is `dataset` on the row a control showed in the render `shown`, once put back there? When
// that row has changed or gone, a value the user typed is dropped and the page says so.
bool OnShownRow(const Component& control, Dataset* dataset, const RenderedMeaning* shown,
                const std::string& field, const std::string& posted) {
    const auto* row = dynamic_cast<const ShownRow*>(shown);
    if (dataset == nullptr)
        return false;
    if (row == nullptr || ReturnToShownRow(*dataset, *row))
        return true;
    const auto index = dataset->FieldIndex(field);
    const bool typed = !index || *index >= row->values.size() || row->values[*index] != posted;
    if (typed) {
        if (Form* form = control.OwningForm())
            form->NoteDroppedClick(kDroppedClickLine);
    }
    return false;
}

} // namespace

void DBEdit::ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) {
    if (value != nullptr && OnShownRow(*this, dataset_, shown, fieldName_, *value))
        ReadPostedValue(value);
}

void DBEdit::RenderElement(RenderContext& context, Placement placement) {
    context.KeepMeaning(*this, RowShownBy(dataset_));
    SetText(CurrentFieldText(dataset_, fieldName_));
    Edit::RenderElement(context, placement);
}

void DBComboBox::Bind(Dataset* dataset, std::string fieldName) {
    dataset_ = dataset;
    fieldName_ = std::move(fieldName);
}

void DBComboBox::ReadPostedValue(const std::string* value) {
    if (value == nullptr || dataset_ == nullptr || !dataset_->Active())
        return;
    const int before = ItemIndex();
    ComboBox::ReadPostedValue(value);
    if (ItemIndex() == before && *value != std::to_string(before))
        return;  // not a valid index
    const std::string text = SelectedText();
    if (text != CurrentFieldText(dataset_, fieldName_))
        StoreFieldText(*dataset_, fieldName_, text);
}

void DBComboBox::ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) {
    const auto index = value != nullptr ? ParseIndex(*value) : std::nullopt;
    const std::string chosen = index && *index < Items().size() ? Items()[*index] : std::string();
    if (value != nullptr && OnShownRow(*this, dataset_, shown, fieldName_, chosen))
        ReadPostedValue(value);
}

void DBComboBox::RenderElement(RenderContext& context, Placement placement) {
    context.KeepMeaning(*this, RowShownBy(dataset_));
    const std::string current = CurrentFieldText(dataset_, fieldName_);
    int index = -1;
    for (std::size_t i = 0; i < Items().size(); ++i) {
        if (Items()[i] == current) {
            index = static_cast<int>(i);
            break;
        }
    }
    SetItemIndex(index);
    ComboBox::RenderElement(context, placement);
}

} // namespace platform::web
