#include "web/Timer.h"

#include "web/HtmlEscape.h"

namespace platform::web {

void Timer::Fire(const std::string&) {
    if (OnTimer)
        OnTimer(*this);
}

void Timer::RenderElement(RenderContext& context, Placement) {
    if (!RenderedEnabled() || intervalMs_ <= 0)
        return;
    // Posted in the background: a page left open must not fill the browser's history.
    context.Out() += "<script>setTimeout(function(){hvKeep('" + EscapeJsString(Path()) + "','');}," +
                     std::to_string(intervalMs_) + ");</script>";
}

} // namespace platform::web
