#include "web/Button.h"

#include "web/HtmlEscape.h"

namespace platform::web {

void Button::Fire(const std::string&) {
    if (OnClick)
        OnClick(*this);
}

void Button::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    out += "<input type=\"submit\" name=\"" + EscapeHtml(Path()) + "\" value=\"" +
           EscapeHtml(caption_) + "\"";
    if (RenderedEnabled())
        out += " onclick=\"" + EscapeHtml(RenderContext::PostCall(*this, "")) + "\"";
    else
        out += " disabled";
    out += CommonAttributes(placement) + ">";
}

void CheckBox::ReadPostedValue(const std::string* value) {
    // Browsers send a check box only when it is ticked.
    checked_ = value != nullptr;
}

void CheckBox::Fire(const std::string&) {
    if (OnClick)
        OnClick(*this);
}

void CheckBox::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    const std::string id = EscapeHtml(Path());
    out += "<span" + CommonAttributes(placement) + "><input type=\"checkbox\" name=\"" + id +
           "\" id=\"" + id + "_box\" value=\"on\"";
    if (checked_)
        out += " checked";
    if (!RenderedEnabled())
        out += " disabled";
    else if (OnClick)
        out += " onclick=\"" + EscapeHtml(RenderContext::PostCall(*this, "", false)) + "\"";
    // Blanks in a caption are part of its look: they keep the next box at its distance.
    out += "><label for=\"" + id + "_box\" style=\"white-space:pre\">" + EscapeHtml(caption_) +
           "</label></span>";
}

} // namespace platform::web
