#include "web/Component.h"

#include "web/Container.h"
#include "web/Form.h"
#include "web/HtmlEscape.h"

namespace platform::web {

Component::Component(std::string name) : name_(std::move(name)) {}

Component::~Component() {
    if (host_ != nullptr)
        host_->ForgetHosted(*this);
}

std::string Component::Path() const {
    if (parent_ == nullptr || dynamic_cast<const Form*>(parent_) != nullptr)
        return name_;
    return parent_->Path() + "." + name_;
}

Form* Component::OwningForm() const noexcept {
    const Component* at = this;
    while (at != nullptr) {
        if (auto* form = dynamic_cast<const Form*>(at))
            return const_cast<Form*>(form);
        at = at->parent_;
    }
    return nullptr;
}

bool Component::EffectivelyVisible() const noexcept {
    for (const Component* at = this; at != nullptr; at = at->parent_) {
        if (!at->visible_)
            return false;
    }
    return true;
}

bool Component::EffectivelyEnabled() const noexcept {
    for (const Component* at = this; at != nullptr; at = at->parent_) {
        if (!at->enabled_)
            return false;
    }
    return true;
}

void Component::SetBounds(int left, int top, int width, int height) noexcept {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void Component::Render(RenderContext& context, Placement placement) {
    renderedEnabled_ = false;
    if (!visible_)
        return;
    renderedEnabled_ = EffectivelyEnabled();
    if (renderedEnabled_) {
        context.MarkActive(*this);
        if (TakesInput())
            context.MarkInput(*this);
    }
    RenderElement(context, placement);
}

std::string Component::StyleDeclarations(Placement placement) const {
    std::string style;
    if (placement == Placement::Absolute) {
        style += "position:absolute;left:" + std::to_string(left_) + "px;top:" +
                 std::to_string(top_) + "px;";
    } else {
        style += "position:relative;";
    }
    if (width_ > 0)
        style += "width:" + std::to_string(width_) + "px;";
    if (height_ > 0)
        style += "height:" + std::to_string(height_) + "px;";
    if (zIndex_ != 0)
        style += "z-index:" + std::to_string(zIndex_) + ";";
    style += FontDeclarations(font_);
    if (!backgroundColor_.empty())
        style += "background-color:" + SafeCssValue(backgroundColor_) + ";";
    if (borderWidth_ > 0) {
        style += "border:" + std::to_string(borderWidth_) + "px solid " +
                 (borderColor_.empty() ? std::string("black") : SafeCssValue(borderColor_)) + ";";
    }
    return style;
}

std::string Component::CommonAttributes(Placement placement) const {
    std::string attributes = " id=\"" + EscapeHtml(Path()) + "\"";
    if (!cssClass_.empty())
        attributes += " class=\"" + EscapeHtml(cssClass_) + "\"";
    if (!hint_.empty())
        attributes += " title=\"" + EscapeHtml(hint_) + "\"";
    attributes += " style=\"" + EscapeHtml(StyleDeclarations(placement)) + "\"";
    return attributes;
}

} // namespace platform::web
