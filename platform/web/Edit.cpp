#include "web/Edit.h"

#include "web/Form.h"
#include "web/HtmlEscape.h"
#include "web/RenderContext.h"

namespace platform::web {

void Edit::ReadPostedValue(const std::string* value) {
    if (value != nullptr)
        text_ = *value;
}

void Edit::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    out += "<input type=\"";
    out += password_ ? "password" : "text";
    out += "\" name=\"" + EscapeHtml(Path()) + "\" value=\"";
    // A password is never sent back to the browser.
    out += password_ ? std::string() : EscapeHtml(text_);
    out += "\"";
    if (maxLength_ > 0)
        out += " maxlength=\"" + std::to_string(maxLength_) + "\"";
    if (!RenderedEnabled())
        out += " disabled";
    else if (const Form* form = OwningForm(); form != nullptr && form->IsActiveControl(*this))
        out += " autofocus";
    if (enterAction_ != nullptr)
        out += " onkeydown=\"if(event.key==='Enter'){" +
               EscapeHtml(RenderContext::PostCall(*enterAction_, "")) + "}\"";
    out += CommonAttributes(placement) + ">";
}

void Memo::ReadPostedValue(const std::string* value) {
    if (value != nullptr)
        text_ = *value;
}

void Memo::RenderElement(RenderContext& context, Placement placement) {
    std::string& out = context.Out();
    out += "<textarea name=\"" + EscapeHtml(Path()) + "\"";
    if (readOnly_)
        out += " readonly";
    if (!RenderedEnabled())
        out += " disabled";
    out += CommonAttributes(placement) + ">" + EscapeHtml(text_) + "</textarea>";
}

} // namespace platform::web
