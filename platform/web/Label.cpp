#include "web/Label.h"

#include "web/HtmlEscape.h"

namespace platform::web {

void Label::RenderElement(RenderContext& context, Placement placement) {
    context.Out() += "<span" + CommonAttributes(placement) + ">" +
                     (rawHtml_ ? caption_ : EscapeHtml(caption_)) + "</span>";
}

} // namespace platform::web
