#pragma once
// An edit and a drop-down list bound to a field of a Dataset's current row. A posted value
// that differs from the field puts the dataset into edit mode (as data-aware controls did) and
// is stored in the field; the navigator's Post saves the row. The value goes into the row the
// control showed in the render it came from; when that row is gone, it is dropped.

#include "web/Edit.h"
#include "web/ListControls.h"

#include "data/Dataset.h"

namespace platform::web {

class DBEdit : public Edit {
public:
    using Edit::Edit;

    void Bind(platform::data::Dataset* dataset, std::string fieldName);

    void ReadPostedValue(const std::string* value) override;
    void ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    platform::data::Dataset* dataset_ = nullptr;
    std::string fieldName_;
};

// Its items are the values it offers; the posted index picks one, never posted text.
class DBComboBox : public ComboBox {
public:
    using ComboBox::ComboBox;

    void Bind(platform::data::Dataset* dataset, std::string fieldName);

    void ReadPostedValue(const std::string* value) override;
    void ReadPostedValueFrom(const std::string* value, const RenderedMeaning* shown) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    platform::data::Dataset* dataset_ = nullptr;
    std::string fieldName_;
};

// The text of `field` in the current row (or the row being edited); empty when there is none.
std::string CurrentFieldText(platform::data::Dataset* dataset, const std::string& field);
// Stores `text` in `field`, starting an edit when the dataset is browsing.
void StoreFieldText(platform::data::Dataset& dataset, const std::string& field, const std::string& text);

} // namespace platform::web
