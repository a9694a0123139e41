#pragma once
// Drop-down and list boxes. The page posts the index of the chosen item, never its text, and
// the server maps it back to its own list; an index outside the list is ignored.

#include "web/Component.h"

#include <vector>

namespace platform::web {

class ListControl : public Component {
public:
    using Component::Component;

    const std::vector<std::string>& Items() const noexcept { return items_; }
    void SetItems(std::vector<std::string> items);
    void AddItem(std::string item) { items_.push_back(std::move(item)); }
    void ClearItems() noexcept;

    // -1 when nothing is chosen.
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index) noexcept;
    // The chosen item's text; empty when nothing is chosen.
    std::string SelectedText() const;

    ClickHandler OnChange;

    bool TakesInput() const noexcept override { return true; }
    void ReadPostedValue(const std::string* value) override;
    void Fire(const std::string& argument) override;

protected:
    // <select ...> with the options; `size` 0 draws a drop-down.
    void RenderSelect(RenderContext& context, Placement placement, int size,
                      const std::string* noSelectionText);

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

// A drop-down list; with nothing chosen (or when the page allows no choice) it shows the
// no-selection entry, "-- No Selection --" unless the page sets another text.
class ComboBox : public ListControl {
public:
    using ListControl::ListControl;

    const std::string& NoSelectionText() const noexcept { return noSelectionText_; }
    void SetNoSelectionText(std::string text) { noSelectionText_ = std::move(text); }
    // When false, the no-selection entry is offered even while an item is chosen.
    void SetRequireSelection(bool require) noexcept { requireSelection_ = require; }

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string noSelectionText_ = "-- No Selection --";
    bool requireSelection_ = true;
};

class ListBox : public ListControl {
public:
    using ListControl::ListControl;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;
};

} // namespace platform::web
