#pragma once
// Buttons and check boxes: the controls that post an event when clicked.

#include "web/Component.h"

namespace platform::web {

class Button : public Component {
public:
    using Component::Component;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }

    ClickHandler OnClick;

    void Fire(const std::string& argument) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string caption_;
};

// Posts its state when clicked if it has a click handler; otherwise its state travels with
// the next postback.
class CheckBox : public Component {
public:
    using Component::Component;

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool checked) noexcept { checked_ = checked; }

    ClickHandler OnClick;

    bool TakesInput() const noexcept override { return true; }
    void ReadPostedValue(const std::string* value) override;
    void Fire(const std::string& argument) override;

protected:
    void RenderElement(RenderContext& context, Placement placement) override;

private:
    std::string caption_;
    bool checked_ = false;
};

} // namespace platform::web
