/*
 * Draws a region as a div with its common attributes, its children inside.
 */
#include "web/Region.h"

namespace platform::web {

void Region::RenderElement(RenderContext& context, Placement placement) {
    context.Out() += "<div" + CommonAttributes(placement) + ">";
    RenderChildren(context);
    context.Out() += "</div>";
}

} // namespace platform::web
